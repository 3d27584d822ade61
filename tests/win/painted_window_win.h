// Windows: a window of the test process with a known picture, for the tests
// of capturing and reading a window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace painted_window {

// The top half paints in one colour and the bottom half in another, for
// WM_PAINT and for PrintWindow's WM_PRINTCLIENT alike.
inline constexpr COLORREF kTop = RGB(10, 200, 30);
inline constexpr COLORREF kBottom = RGB(250, 20, 120);

inline void PaintHalves(HWND window, HDC dc) {
    RECT client;
    GetClientRect(window, &client);
    RECT top = client;
    top.bottom = client.bottom / 2;
    RECT bottom = client;
    bottom.top = top.bottom;
    HBRUSH topBrush = CreateSolidBrush(kTop);
    HBRUSH bottomBrush = CreateSolidBrush(kBottom);
    FillRect(dc, &top, topBrush);
    FillRect(dc, &bottom, bottomBrush);
    DeleteObject(topBrush);
    DeleteObject(bottomBrush);
}

inline LRESULT CALLBACK HalvesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            PaintHalves(window, BeginPaint(window, &ps));
            EndPaint(window, &ps);
            return 0;
        }
        case WM_PRINTCLIENT: PaintHalves(window, reinterpret_cast<HDC>(wParam)); return 0;
        case WM_ERASEBKGND: return 1;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// A shown window of this process whose client area is width x height.
class TestWindow {
public:
    TestWindow(int width, int height) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = HalvesProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"VrqCaptureTest";
        RegisterClassW(&windowClass);
        RECT outer{0, 0, width, height};
        AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
        handle_ = CreateWindowExW(0, L"VrqCaptureTest", L"FiveM", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
        UpdateWindow(handle_);
        Pump();
    }
    ~TestWindow() {
        if (IsWindow(handle_)) DestroyWindow(handle_);
    }
    HWND handle() const { return handle_; }

    static void Pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }

private:
    HWND handle_ = nullptr;
};

// The pixel at (x, y) as B, G, R, A.
struct Pixel {
    int b, g, r, a;
    bool operator==(const Pixel&) const = default;
};
inline Pixel At(const std::vector<std::uint8_t>& pixels, int width, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}
inline constexpr Pixel kTopPixel{30, 200, 10, 255};
inline constexpr Pixel kBottomPixel{120, 20, 250, 255};

inline bool MakeForeground(HWND window) {
    SetForegroundWindow(window);
    TestWindow::Pump();
    return GetForegroundWindow() == window;
}

}  // namespace painted_window
