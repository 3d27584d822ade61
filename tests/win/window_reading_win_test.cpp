#include "os/window_reading_win.h"

#include <gtest/gtest.h>

#include <chrono>

#include "os/ocr_engine_win.h"
#include "painted_window_win.h"

using painted_window::TestWindow;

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
