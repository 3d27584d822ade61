// Windows: a worker of the process's thread pool, in the multithreaded COM
// apartment, that captures the window and has the OCR engine read it.
#include "os/window_reading_win.h"

#include <oleauto.h>

#include <memory>
#include <utility>

#include "os/ocr_engine_win.h"
#include "os/native_handles_win.h"
#include "os/window_capture_win.h"

namespace {

// Carries one reading from window handle to text on a pool worker. StartWindowTextReading queues a
// Reading, RunReading takes it over, and ReadWindowText sets up COM around ReadInto, which checks
// the window, creates the engine, captures and recognises. Each step fills the same result, and an
// early return without an error means there was nothing worth reporting.
void ReadInto(HWND window, const std::stop_token& stop, VrqOcrResult& result) {
    if (!IsWindow(window) || IsIconic(window)) return;
    RECT client;
    if (!GetClientRect(window, &client)) return;
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    const int width = client.right;
    const int height = client.bottom;
    if (!os::IsReadableSize(width, height)) return;
    OcrEngine engine;
    result.error = CreateOcrEngine(engine);
    if (!result.error.empty()) return;
    // Creation can succeed without an engine, which is a case of its own and needs its own text.
    if (!engine.engine) {
        result.error = os::kOcrNoLanguage;
        return;
    }
    const os::ImageSize target = os::OcrImageSize(width, height, engine.maxImageDimension);
    // CaptureClientArea expects the buffer already sized. A 3840 x 2160 window with a limit of
    // 1920 gives 1920 x 1080, so 8294400 bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(target.width) * target.height * 4, 0);
    switch (CaptureClientArea(window, width, height, target.width, target.height, pixels)) {
        case CaptureOutcome::NoDeviceContext: return;
        case CaptureOutcome::Failed: result.error = os::kOcrCaptureUnavailable; return;
        case CaptureOutcome::Captured: break;
    }
    result.error = RecognizeBgraPixels(engine, pixels, target.width, target.height, stop, result.text);
}

struct Reading {
    HWND window;
    std::stop_token stop;
    std::promise<VrqOcrResult> promise;
};

void CALLBACK RunReading(PTP_CALLBACK_INSTANCE, void* context) {
    // Frees the reading when the callback ends, once the promise holds the result.
    std::unique_ptr<Reading> reading(static_cast<Reading*>(context));
    reading->promise.set_value(ReadWindowText(reading->window, reading->stop));
}

}  // namespace

VrqOcrResult ReadWindowText(HWND window, std::stop_token stop) {
    VrqOcrResult result{L"", L"", os::PortableWindow(window)};
    const HRESULT apartment = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // An apartment already initialised on this thread gives S_FALSE, which is no failure and still
    // needs the CoUninitialize below.
    if (FAILED(apartment)) {
        result.error = OcrErrorText(apartment);
        return result;
    }
    SetErrorInfo(0, nullptr);  // so that a description found later belongs to this reading
    try {
        // The engine is a local of ReadInto, so its COM pointer is released before CoUninitialize,
        // also when an exception unwinds.
        ReadInto(window, stop, result);
    } catch (...) {
        result.text.clear();
        result.error = os::kOcrFailed;
    }
    CoUninitialize();
    return result;
}

namespace os {

std::future<VrqOcrResult> StartWindowTextReading(WindowHandle window, std::stop_token stop) {
    auto reading = std::make_unique<Reading>();
    reading->window = os::NativeWindow(window);
    reading->stop = std::move(stop);
    // Taken before the submission, since the worker may free the reading straight afterwards.
    std::future<VrqOcrResult> future = reading->promise.get_future();
    if (!TrySubmitThreadpoolCallback(RunReading, reading.get(), nullptr)) return {};
    reading.release();  // the worker owns it now
    return future;
}

}  // namespace os
