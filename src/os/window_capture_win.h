// Windows: a window's client area copied into 32-bit top-down BGRA pixels.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

enum class CaptureOutcome {
    Captured,
    NoDeviceContext,  // nothing to capture from; not a problem worth reporting
    Failed,
};

// Copies the width x height client area into pixels (target width x target
// height x 4 bytes, already sized), alpha set to 255. The foreground window is
// copied from the screen, scaled as needed; a background window is asked to
// paint itself, which only works unscaled.
CaptureOutcome CaptureClientArea(HWND window, int width, int height, int targetWidth, int targetHeight,
                                 std::vector<std::uint8_t>& pixels);
