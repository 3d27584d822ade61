// Windows: a worker of the process's thread pool, in the multithreaded COM
// apartment, that captures the window and has the OCR engine read it.
#include "os/window_reading_win.h"

#include <oleauto.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "os/ocr_engine_win.h"
#include "os/window_capture_win.h"

namespace {

constexpr int kMinimumWidth = 400;
constexpr int kMinimumHeight = 300;
constexpr int kMaximumWidth = 7680;
constexpr int kMaximumHeight = 4320;

void ReadInto(HWND window, const std::stop_token& stop, VrqOcrResult& result) {
    if (!IsWindow(window) || IsIconic(window)) return;
    RECT client;
    if (!GetClientRect(window, &client)) return;
    const int width = client.right;
    const int height = client.bottom;
    if (width < kMinimumWidth || height < kMinimumHeight || width > kMaximumWidth || height > kMaximumHeight) return;
    OcrEngine engine;
    result.error = CreateOcrEngine(engine);
    if (!result.error.empty()) return;
    if (!engine.engine) {
        result.error = L"Nenhum idioma OCR instalado no Windows.";
        return;
    }
    const double scale = std::min(1.0, static_cast<double>(engine.maxImageDimension) / std::max(width, height));
    const int targetWidth = static_cast<int>(width * scale);
    const int targetHeight = static_cast<int>(height * scale);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(targetWidth) * targetHeight * 4, 0);
    switch (CaptureClientArea(window, width, height, targetWidth, targetHeight, pixels)) {
        case CaptureOutcome::NoDeviceContext: return;
        case CaptureOutcome::Failed:
            result.error = L"Captura da janela indisponivel; monitor de logs continua.";
            return;
        case CaptureOutcome::Captured: break;
    }
    result.error = RecognizeBgraPixels(engine, pixels, targetWidth, targetHeight, stop, result.text);
}

struct Reading {
    HWND window;
    std::stop_token stop;
    std::promise<VrqOcrResult> promise;
};

void CALLBACK RunReading(PTP_CALLBACK_INSTANCE, void* context) {
    std::unique_ptr<Reading> reading(static_cast<Reading*>(context));
    reading->promise.set_value(ReadWindowText(reading->window, reading->stop));
}

}  // namespace

VrqOcrResult ReadWindowText(HWND window, std::stop_token stop) {
    VrqOcrResult result{L"", L"", reinterpret_cast<os::WindowHandle>(window)};
    const HRESULT apartment = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(apartment)) {
        result.error = OcrErrorText(apartment);
        return result;
    }
    SetErrorInfo(0, nullptr);  // so that a description found later belongs to this reading
    try {
        ReadInto(window, stop, result);
    } catch (...) {
        result.text.clear();
        result.error = L"Falha no OCR.";
    }
    CoUninitialize();
    return result;
}

namespace os {

std::future<VrqOcrResult> StartWindowTextReading(WindowHandle window, std::stop_token stop) {
    auto reading = std::make_unique<Reading>();
    reading->window = reinterpret_cast<HWND>(window);
    reading->stop = std::move(stop);
    std::future<VrqOcrResult> future = reading->promise.get_future();
    if (!TrySubmitThreadpoolCallback(RunReading, reading.get(), nullptr)) return {};
    reading.release();  // the worker owns it now
    return future;
}

}  // namespace os
