// Windows: shell execution through Explorer and the plain "open" verb.
#include "os/shell.h"

#include <windows.h>
#include <shellapi.h>

#include "os/main_window_handle_win.h"

namespace os {

// Starts programs and protocols through the shell with the main window as owner, and adds two
// small file helpers that stand alone. OpenUrlViaExplorer names Explorer by its full path and
// reports a last error, while ShellOpen lets the shell choose the handler and passes its number
// back.
ShellOutcome OpenUrlViaExplorer(const std::wstring& url) {
    wchar_t folder[260];
    const UINT length = GetWindowsDirectoryW(folder, 260);
    if (length == 0 || length >= 260) return ShellOutcome{false, GetLastError()};
    std::wstring explorer(folder, length);
    if (explorer.back() != L'\\') explorer += L'\\';
    explorer += L"explorer.exe";

    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    request.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    request.hwnd = MainWindowHandle();
    request.lpVerb = L"open";
    request.lpFile = explorer.c_str();
    request.lpParameters = url.c_str();
    request.nShow = SW_SHOWNORMAL;
    // Clears an older code, so that an error read after a refusal is not a leftover.
    SetLastError(ERROR_SUCCESS);
    if (ShellExecuteExW(&request)) return ShellOutcome{true, 0};
    return ShellOutcome{false, GetLastError()};
}

std::intptr_t ShellOpen(const std::wstring& file, const std::wstring& parameters) {
    HINSTANCE result = ShellExecuteW(MainWindowHandle(), L"open", file.c_str(),
                                     parameters.empty() ? nullptr : parameters.c_str(), nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<std::intptr_t>(result);
}

bool PathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool CopyFileIfMissing(const std::wstring& from, const std::wstring& to) {
    // TRUE makes the copy itself fail on an existing target, leaving no gap between a check and
    // the write.
    return CopyFileW(from.c_str(), to.c_str(), TRUE) != FALSE;
}

}  // namespace os
