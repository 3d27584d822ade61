// Windows only: the handle of the one main window, owner of controls, boxes and shell calls.
#pragma once

#include <windows.h>

namespace os {

void SetMainWindowHandle(HWND window);
HWND MainWindowHandle();

}  // namespace os
