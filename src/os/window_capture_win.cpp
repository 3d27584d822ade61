// Windows: GDI device contexts, a DIB section, StretchBlt and PrintWindow.
#include "os/window_capture_win.h"

#include <cstring>

namespace {

// PW_CLIENTONLY | PW_RENDERFULLCONTENT: the client area, also of windows that
// draw with DirectX.
constexpr UINT kPrintClientFullContent = 3;

bool CopyInto(HWND window, HDC windowDc, HDC memoryDc, int width, int height, int targetWidth, int targetHeight) {
    SetStretchBltMode(memoryDc, COLORONCOLOR);
    if (GetForegroundWindow() == window)
        return StretchBlt(memoryDc, 0, 0, targetWidth, targetHeight, windowDc, 0, 0, width, height, SRCCOPY) != FALSE;
    if (targetWidth != width || targetHeight != height) return false;
    return PrintWindow(window, memoryDc, kPrintClientFullContent) != FALSE;
}

}  // namespace

CaptureOutcome CaptureClientArea(HWND window, int width, int height, int targetWidth, int targetHeight,
                                 std::vector<std::uint8_t>& pixels) {
    HDC windowDc = GetDC(window);
    if (!windowDc) return CaptureOutcome::NoDeviceContext;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = targetWidth;
    info.bmiHeader.biHeight = -targetHeight;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC memoryDc = CreateCompatibleDC(windowDc);
    void* bits = nullptr;
    HBITMAP dib = memoryDc ? CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    HGDIOBJ previous = dib ? SelectObject(memoryDc, dib) : nullptr;
    const bool captured = previous && CopyInto(window, windowDc, memoryDc, width, height, targetWidth, targetHeight);
    GdiFlush();
    if (captured) std::memcpy(pixels.data(), bits, pixels.size());
    if (previous) SelectObject(memoryDc, previous);
    if (dib) DeleteObject(dib);
    if (memoryDc) DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
    if (!captured) return CaptureOutcome::Failed;
    // GDI leaves alpha undefined; the engine is told to ignore it, but the bytes stay predictable.
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    return CaptureOutcome::Captured;
}
