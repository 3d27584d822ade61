// Windows only: what the Windows test programs ask of their surroundings.
#pragma once

#include <windows.h>

#include <string>

// A path as the build names it; a Unix path (as CMake and CTest give it under
// Wine) becomes the Z: path of the same file.
inline std::wstring WindowsPath(std::wstring path) {
    if (!path.empty() && path[0] == L'/') {
        for (wchar_t& c : path)
            if (c == L'/') c = L'\\';
        path = L"Z:" + path;
    }
    return path;
}

// A path handed over in an environment variable, as a Windows path. Empty when unset.
inline std::wstring PathFromEnvironment(const wchar_t* name) {
    wchar_t buffer[1024];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 1024);
    return WindowsPath(std::wstring(buffer, length < 1024 ? length : 0));
}

// The first visible top-level window of that class owned by the process; null when none.
inline HWND VisibleWindowOf(DWORD processId, const wchar_t* className) {
    struct Search {
        DWORD processId;
        const wchar_t* className;
        HWND found;
    } search{processId, className, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t found[64];
            if (owner != s->processId || !IsWindowVisible(window) || !GetClassNameW(window, found, 64) ||
                std::wstring(found) != s->className)
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
