// Windows: attaching a GUI-subsystem program's standard streams to its parent's console.
#include "parent_console_win.h"

#include <windows.h>

#include <cstdio>

namespace {

bool HasHandle(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    return handle && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

void WriteToParentConsoleWhenNoOutput() {
    const bool output = HasHandle(STD_OUTPUT_HANDLE);
    const bool error = HasHandle(STD_ERROR_HANDLE);
    if ((output && error) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!output) std::freopen("CONOUT$", "w", stdout);
    if (!error) std::freopen("CONOUT$", "w", stderr);
}
