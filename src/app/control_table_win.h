// Windows only: the main window's 23 controls.
#pragma once

#include <windows.h>

// Creates the controls in table order (their z-order), each with its font.
void CreateControls(HWND window);
