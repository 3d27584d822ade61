// Windows: environment block, module path and the shell's known folders.
#include "os/environment.h"

#include <windows.h>
#include <shlobj.h>

namespace os {

// Asks Windows for an environment variable, the path of the running executable and the roaming
// application data folder. The functions share no state, cache nothing and need no order between
// them.
std::optional<std::wstring> EnvironmentVariable(const std::wstring& name) {
    SetLastError(ERROR_SUCCESS);
    const DWORD needed = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (needed == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::wstring();
    }
    std::wstring value(needed, L'\0');
    // The first call's size counts the terminating null, this result does not: for "abc" needed is
    // 4 and got is 3, so the resize drops the null.
    const DWORD got = GetEnvironmentVariableW(name.c_str(), value.data(), needed);
    if (got >= needed) return std::nullopt;  // changed between the two calls
    value.resize(got);
    return value;
}

std::wstring ExecutablePath() {
    wchar_t buffer[260];
    const DWORD got = GetModuleFileNameW(nullptr, buffer, 260);
    // A result of 260 means the path was cut to fit the buffer; a cut path is never returned.
    if (got == 0 || got >= 260) return std::wstring();
    return std::wstring(buffer, got);
}

std::optional<std::wstring> RoamingAppDataFolder() {
    PWSTR folder = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder);
    std::optional<std::wstring> answer;
    if (SUCCEEDED(result) && folder) answer = std::wstring(folder);
    CoTaskMemFree(folder);
    return answer;
}

}  // namespace os
