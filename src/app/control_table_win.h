// Windows only: the main window's 23 controls.
#pragma once

#include <windows.h>

// Creates the controls in table order (their z-order), each with its font,
// already where the layout puts them for the window's client area; each keeps
// its design rectangle for the layout (os::kLayoutProperty).
void CreateControls(HWND window);
