#include "os/window_reading_win.h"

#include <gtest/gtest.h>

#include <chrono>

#include "os/ocr_engine_win.h"
#include "os/window_capture_win.h"

namespace {

// The top half paints in one colour and the bottom half in another, for
// WM_PAINT and for PrintWindow's WM_PRINTCLIENT alike.
constexpr COLORREF kTop = RGB(10, 200, 30);
constexpr COLORREF kBottom = RGB(250, 20, 120);

void PaintHalves(HWND window, HDC dc) {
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

LRESULT CALLBACK HalvesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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
Pixel At(const std::vector<std::uint8_t>& pixels, int width, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}
constexpr Pixel kTopPixel{30, 200, 10, 255};
constexpr Pixel kBottomPixel{120, 20, 250, 255};

bool MakeForeground(HWND window) {
    SetForegroundWindow(window);
    TestWindow::Pump();
    return GetForegroundWindow() == window;
}

}  // namespace

TEST(WindowCapture, TheForegroundWindowIsCopiedScaledAndTopDown) {
    TestWindow window(640, 480);
    ASSERT_TRUE(MakeForeground(window.handle()));
    std::vector<std::uint8_t> pixels(320 * 240 * 4, 0);
    ASSERT_EQ(CaptureClientArea(window.handle(), 640, 480, 320, 240, pixels), CaptureOutcome::Captured);
    EXPECT_EQ(At(pixels, 320, 5, 5), kTopPixel);
    EXPECT_EQ(At(pixels, 320, 300, 100), kTopPixel);
    EXPECT_EQ(At(pixels, 320, 5, 230), kBottomPixel);
    EXPECT_EQ(At(pixels, 320, 300, 140), kBottomPixel);
}

TEST(WindowCapture, ABackgroundWindowPaintsItselfOnlyUnscaled) {
    TestWindow background(640, 480);
    TestWindow front(500, 400);
    ASSERT_TRUE(MakeForeground(front.handle()));
    std::vector<std::uint8_t> pixels(640 * 480 * 4, 0);
    ASSERT_EQ(CaptureClientArea(background.handle(), 640, 480, 640, 480, pixels), CaptureOutcome::Captured);
    EXPECT_EQ(At(pixels, 640, 10, 10), kTopPixel);
    EXPECT_EQ(At(pixels, 640, 630, 470), kBottomPixel);

    std::vector<std::uint8_t> scaled(320 * 240 * 4, 0);
    EXPECT_EQ(CaptureClientArea(background.handle(), 640, 480, 320, 240, scaled), CaptureOutcome::Failed);
    EXPECT_EQ(At(scaled, 320, 10, 10), (Pixel{0, 0, 0, 0}));
}

TEST(WindowReading, WindowsThatAreNotReadGiveAnEmptyResult) {
    TestWindow small(390, 500);
    TestWindow minimised(640, 480);
    ShowWindow(minimised.handle(), SW_MINIMIZE);
    TestWindow::Pump();
    HWND gone;
    {
        TestWindow closed(640, 480);
        gone = closed.handle();
    }
    for (HWND window : {small.handle(), minimised.handle(), gone}) {
        const VrqOcrResult result = ReadWindowText(window);
        EXPECT_EQ(result.text, L"");
        EXPECT_EQ(result.error, L"");
        EXPECT_EQ(result.window, reinterpret_cast<os::WindowHandle>(window));
    }
}

// Wine registers no Windows Runtime OCR classes: the activation fails with
// "class not registered" and that is what the reading reports.
TEST(WindowReading, AMissingOcrRuntimeIsReportedAsTheActivationError) {
    TestWindow window(640, 480);
    const VrqOcrResult result = ReadWindowText(window.handle());
    EXPECT_EQ(result.text, L"");
    EXPECT_EQ(result.error, OcrErrorText(REGDB_E_CLASSNOTREG));
    EXPECT_EQ(result.window, reinterpret_cast<os::WindowHandle>(window.handle()));
}

TEST(WindowReading, TheWorkerHandsTheResultBackThroughTheFuture) {
    TestWindow window(640, 480);
    std::future<VrqOcrResult> reading = os::StartWindowTextReading(reinterpret_cast<os::WindowHandle>(window.handle()));
    ASSERT_TRUE(reading.valid());
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const VrqOcrResult result = reading.get();
    EXPECT_EQ(result.error, OcrErrorText(REGDB_E_CLASSNOTREG));
    EXPECT_EQ(result.window, reinterpret_cast<os::WindowHandle>(window.handle()));
}

TEST(OcrErrorText, SystemMessagesTrimmedOrTheCodeInHex) {
    const std::wstring known = OcrErrorText(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    ASSERT_FALSE(known.empty());
    EXPECT_FALSE(iswspace(known.back()));
    EXPECT_EQ(known.rfind(L"HRESULT 0x", 0), std::wstring::npos);
    EXPECT_EQ(OcrErrorText(static_cast<HRESULT>(0xA0041234)), L"HRESULT 0xA0041234");
}
