/*
 * Tests the OCR reading of a window from the inside out. A fake recognition that stays started
 * drives AwaitRecognition, so stopping can be checked by counting status questions, cancels and
 * references. The window tests then pass real windows to ReadWindowText, directly and through the
 * worker's future, and compare text, error and echoed window. The last test pins down how error
 * codes become text, which the window tests rely on for their expected messages.
 */
#include "os/window_reading_win.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stop_token>
#include <thread>

#include "os/ocr_engine_win.h"
#include "os/native_handles_win.h"
#include "painted_window_win.h"

using painted_window::TestWindow;

namespace {

// What RecognizeAsync hands back, for a recognition that never completes: it
// stays started whatever it is told, and counts what it is asked.
class EndlessRecognition final : public ocr_abi::IAsyncOperationOfOcrResult, public IAsyncInfo {
public:
    // Both bases lead to IUnknown, so one has to be chosen. Answering IUnknown and IInspectable
    // through the operation base each time keeps the single identity pointer COM requires.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == __uuidof(IAsyncInfo)) {
            *object = static_cast<IAsyncInfo*>(this);
        } else if (iid == __uuidof(IUnknown) || iid == __uuidof(IInspectable) ||
                   iid == __uuidof(ocr_abi::IAsyncOperationOfOcrResult)) {
            *object = static_cast<ocr_abi::IAsyncOperationOfOcrResult*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // The caller owns the reference it receives, so a status interface that is never released
        // leaves the count above its start.
        AddRef();
        return S_OK;
    }
    // Lives on the test's stack: the count is kept only to be checked.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }
    HRESULT STDMETHODCALLTYPE GetIids(ULONG*, IID**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel*) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE put_Completed(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Completed(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetResults(ocr_abi::IOcrResult**) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) override {
        *id = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Status(AsyncStatus* status) override {
        ++statusQuestions_;
        *status = Started;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* code) override {
        *code = S_OK;
        return S_OK;
    }
    // Only counts: the status stays Started afterwards, so a caller that waited for the cancel to
    // take effect would wait forever.
    HRESULT STDMETHODCALLTYPE Cancel() override {
        ++cancels_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override { return E_NOTIMPL; }

    int cancels() const { return cancels_; }
    int statusQuestions() const { return statusQuestions_; }
    ULONG references() const { return references_; }

private:
    // Starts at 1 for the test's own hold; balanced use by the caller brings it back to 1.
    std::atomic<ULONG> references_{1};
    std::atomic<int> cancels_{0};
    std::atomic<int> statusQuestions_{0};
};

}  // namespace

TEST(OcrRecognition, ARecognitionThatNeverCompletesIsCancelledOnceWhenTheReadingIsStopped) {
    EndlessRecognition recognition;
    std::stop_source stop;
    // The reader gives up from its own thread while this one waits.
    std::thread reader([&] {
        // Three questions show that the wait is already polling, so the stop arrives midway and
        // not before the first look.
        while (recognition.statusQuestions() < 3)
            Sleep(1);
        stop.request_stop();
    });
    std::wstring text;
    const std::wstring error = AwaitRecognition(&recognition, stop.get_token(), text);
    // The thread uses this test's locals by reference, and destroying a joinable std::thread ends
    // the process.
    reader.join();
    EXPECT_EQ(error, L"Falha no OCR.");
    EXPECT_EQ(text, L"");
    EXPECT_EQ(recognition.cancels(), 1);
    EXPECT_EQ(recognition.references(), 1u) << "the status interface was not released";
}

TEST(OcrRecognition, AStopRequestedBeforehandCancelsAtTheFirstLook) {
    EndlessRecognition recognition;
    std::stop_source stop;
    stop.request_stop();
    std::wstring text;
    EXPECT_EQ(AwaitRecognition(&recognition, stop.get_token(), text), L"Falha no OCR.");
    EXPECT_EQ(recognition.statusQuestions(), 1);
    EXPECT_EQ(recognition.cancels(), 1);
}

TEST(WindowReading, WindowsThatAreNotReadGiveAnEmptyResult) {
    // Taller than the 640x480 windows that get as far as OCR activation below, so its height alone
    // cannot be what rules it out.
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
        EXPECT_EQ(result.window, os::PortableWindow(window));
    }
}

// Wine registers no Windows Runtime OCR classes: the activation fails with
// "class not registered" and that is what the reading reports.
TEST(WindowReading, AMissingOcrRuntimeIsReportedAsTheActivationError) {
    TestWindow window(640, 480);
    const VrqOcrResult result = ReadWindowText(window.handle());
    EXPECT_EQ(result.text, L"");
    // Built with OcrErrorText because the system's wording can vary with its language.
    EXPECT_EQ(result.error, OcrErrorText(REGDB_E_CLASSNOTREG));
    EXPECT_EQ(result.window, os::PortableWindow(window.handle()));
}

TEST(WindowReading, TheWorkerHandsTheResultBackThroughTheFuture) {
    TestWindow window(640, 480);
    std::future<VrqOcrResult> reading =
        os::StartWindowTextReading(os::PortableWindow(window.handle()), std::stop_token());
    ASSERT_TRUE(reading.valid());
    // Checked before get(), which would block without limit; a deferred task would report deferred
    // here, not ready.
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const VrqOcrResult result = reading.get();
    EXPECT_EQ(result.error, OcrErrorText(REGDB_E_CLASSNOTREG));
    EXPECT_EQ(result.window, os::PortableWindow(window.handle()));
}

TEST(OcrErrorText, SystemMessagesTrimmedOrTheCodeInHex) {
    const std::wstring known = OcrErrorText(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    ASSERT_FALSE(known.empty());
    EXPECT_FALSE(iswspace(known.back()));
    // Searching back from position 0 tests only the start of the text, so npos means no such
    // prefix.
    EXPECT_EQ(known.rfind(L"HRESULT 0x", 0), std::wstring::npos);
    EXPECT_EQ(OcrErrorText(static_cast<HRESULT>(0xA0041234)), L"HRESULT 0xA0041234");
}
