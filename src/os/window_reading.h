// Reading what a window shows, off the user-interface thread: a worker of the
// process's thread pool photographs the window's client area and has the
// system's OCR engine read it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <future>
#include <stop_token>
#include <string>

#include "os/window_list.h"

struct VrqOcrResult {
    std::wstring text;   // as the engine returned it; empty when nothing was read
    std::wstring error;  // why nothing was read; empty when there is nothing to report
    os::WindowHandle window = os::kNoWindow;
};

namespace os {

// The smallest client area worth reading, which is also the smallest window
// that counts as FiveM's, and the largest one photographed.
inline constexpr int kReadableMinimumWidth = 400;
inline constexpr int kReadableMinimumHeight = 300;
inline constexpr int kReadableMaximumWidth = 7680;
inline constexpr int kReadableMaximumHeight = 4320;

// A client area of at least the minimum on both sides.
constexpr bool IsAtLeastReadableSize(int width, int height) {
    return width >= kReadableMinimumWidth && height >= kReadableMinimumHeight;
}
// Within both the minimum and the maximum.
constexpr bool IsReadableSize(int width, int height) {
    return IsAtLeastReadableSize(width, height) && width <= kReadableMaximumWidth && height <= kReadableMaximumHeight;
}

struct ImageSize {
    int width = 0;
    int height = 0;
};

// The picture handed to the engine: the client area, shrunk with its
// proportions kept until its longer side fits the engine's largest dimension;
// never enlarged.
inline ImageSize OcrImageSize(int width, int height, std::uint32_t maxImageDimension) {
    const double scale = std::min(1.0, static_cast<double>(maxImageDimension) / std::max(width, height));
    return {static_cast<int>(width * scale), static_cast<int>(height * scale)};
}

// What a reading reports when the system gives no error text of its own.
inline constexpr wchar_t kOcrNoLanguage[] = L"Nenhum idioma OCR instalado no Windows.";
inline constexpr wchar_t kOcrCaptureUnavailable[] = L"Captura da janela indisponivel; monitor de logs continua.";
inline constexpr wchar_t kOcrFailed[] = L"Falha no OCR.";

// Starts the reading of the window on a worker; an empty future (not valid())
// when no worker could be given the work. Once a stop is requested the worker
// cancels the recognition it waits for and ends soon after, with an error.
std::future<VrqOcrResult> StartWindowTextReading(WindowHandle window, std::stop_token stop);

}  // namespace os
