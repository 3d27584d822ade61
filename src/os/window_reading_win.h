// Windows: one reading of a window's text, on the calling worker thread.
#pragma once

#include <windows.h>

#include <stop_token>

#include "os/window_reading.h"

// Never throws: every failure ends up in the result's error. A stop request
// cancels the recognition it waits for.
VrqOcrResult ReadWindowText(HWND window, std::stop_token stop = {});
