// Windows: the portable handle types and the system's own, one for the other.
#pragma once

#include <windows.h>

#include <cstdint>

#include "os/files.h"
#include "os/processes.h"
#include "os/window_list.h"

namespace os {

// Converts window, file and process handles between the portable types and the Windows ones by
// casting the same value through an integer. Nothing is opened, closed, duplicated or checked, so
// ownership stays where it was.
inline HWND NativeWindow(WindowHandle window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)); }
inline WindowHandle PortableWindow(HWND window) {
    return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
}
inline HANDLE NativeFile(FileHandle file) { return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(file)); }
// INVALID_HANDLE_VALUE does not become the portable zero, so callers sort it out first, as
// OpenForSharedReading does.
inline FileHandle PortableFile(HANDLE file) { return static_cast<FileHandle>(reinterpret_cast<std::uintptr_t>(file)); }
inline HANDLE NativeProcess(ProcessHandle process) {
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(process));
}
inline ProcessHandle PortableProcess(HANDLE process) {
    return static_cast<ProcessHandle>(reinterpret_cast<std::uintptr_t>(process));
}

}  // namespace os
