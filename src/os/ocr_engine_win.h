// Windows: the system's OCR engine (Windows.Media.Ocr), reached at run time so
// that VRQ starts on systems without it. Every function answers with the error
// text for the reading (empty on success) and never throws.
#pragma once

#include <windows.h>

#include <wrl/client.h>

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "os/com/ocr_interfaces_win.h"

struct OcrEngine {
    Microsoft::WRL::ComPtr<ocr_abi::IOcrEngine> engine;  // null: no OCR language installed
    std::uint32_t maxImageDimension = 0;
};

// From the languages of the user's profile.
std::wstring CreateOcrEngine(OcrEngine& created);
// Recognises a top-down BGRA image of width x height pixels, rows unpadded,
// waiting on the calling thread until it completes or a stop is requested.
std::wstring RecognizeBgraPixels(const OcrEngine& engine, std::vector<std::uint8_t>& pixels, int width, int height,
                                 const std::stop_token& stop, std::wstring& text);
// Polls the engine's operation until it leaves the started state and takes its
// text. Once a stop is requested it cancels the operation (IAsyncInfo::Cancel)
// and returns at once, whatever the operation does after that.
std::wstring AwaitRecognition(ocr_abi::IAsyncOperationOfOcrResult* operation, const std::stop_token& stop,
                              std::wstring& text);
// The error's own description when it carries one, else the system's message
// for the code, else "HRESULT 0x" and the code in eight hex digits.
std::wstring OcrErrorText(HRESULT code);
