// Windows: one reading of a window's text, on the calling worker thread.
#pragma once

#include <windows.h>

#include "os/window_reading.h"

// Never throws: every failure ends up in the result's error.
VrqOcrResult ReadWindowText(HWND window);
