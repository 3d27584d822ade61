// Windows only: the handle of the one main window, owner of controls, boxes and shell calls.
#pragma once

#include <windows.h>

namespace os {

// The window property holding a control's LayoutRecord; only laid-out controls carry it.
inline constexpr wchar_t kLayoutProperty[] = L"VRQ_LayoutOriginal";

void SetMainWindowHandle(HWND window);
HWND MainWindowHandle();

}  // namespace os
