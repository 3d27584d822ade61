// Windows: the Windows Runtime activation and the OCR engine's own calls.
#include "os/ocr_engine_win.h"

#include <oleauto.h>
#include <roapi.h>
#include <winstring.h>

#include <cwchar>
#include <cwctype>

#include "os/window_reading.h"

namespace {

using Microsoft::WRL::ComPtr;
using namespace ocr_abi;

// Reads text out of BGRA pixels with the Windows Runtime OCR engine, whose activation functions
// are looked up at run time. CreateOcrEngine comes first and supplies the engine;
// RecognizeBgraPixels then turns the pixels into a buffer, the buffer into a bitmap, and starts
// the recognition that AwaitRecognition polls to its end. Errors travel back as message strings,
// mostly built from an HRESULT by OcrErrorText, while an empty string means that no error occurred
// and the recognised text comes through a separate parameter.
constexpr wchar_t kOcrEngineClass[] = L"Windows.Media.Ocr.OcrEngine";
constexpr wchar_t kSoftwareBitmapClass[] = L"Windows.Graphics.Imaging.SoftwareBitmap";
constexpr wchar_t kDataWriterClass[] = L"Windows.Storage.Streams.DataWriter";
// The pause between two status checks, and so roughly how long a stop request can go unnoticed.
constexpr DWORD kPollMs = 15;

// The runtime's entry points, looked up once; absent on systems without it.
struct WinRt {
    // decltype takes only the function's type from the header. It does not refer to the function
    // itself, so no import is needed.
    decltype(&RoGetActivationFactory) getActivationFactory = nullptr;
    decltype(&RoActivateInstance) activateInstance = nullptr;
    decltype(&WindowsCreateStringReference) createStringReference = nullptr;
    decltype(&WindowsDeleteString) deleteString = nullptr;
    decltype(&WindowsGetStringRawBuffer) stringRawBuffer = nullptr;
    // Must be checked before any of the pointers is called: a failed lookup leaves some of them
    // null.
    HRESULT missing = S_OK;
};

template <typename Function>
bool Resolve(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return function != nullptr;
}

const WinRt& Runtime() {
    // Filled once, on first use, even when several threads arrive together. A failed lookup is
    // kept as well and not tried again. The library is never unloaded, because the pointers lead
    // into it.
    static const WinRt runtime = [] {
        WinRt r;
        HMODULE combase = LoadLibraryExW(L"combase.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        // The chain stops at the first function not found, so the last error read below belongs to
        // that lookup.
        const bool complete = combase && Resolve(combase, "RoGetActivationFactory", r.getActivationFactory) &&
                              Resolve(combase, "RoActivateInstance", r.activateInstance) &&
                              Resolve(combase, "WindowsCreateStringReference", r.createStringReference) &&
                              Resolve(combase, "WindowsDeleteString", r.deleteString) &&
                              Resolve(combase, "WindowsGetStringRawBuffer", r.stringRawBuffer);
        if (!complete) r.missing = HRESULT_FROM_WIN32(GetLastError());
        return r;
    }();
    return runtime;
}

// A class name handed to the runtime without copying it.
class ClassName {
public:
    // The string handle refers to the caller's characters and to header_, so it is valid only
    // while both exist. A string reference is not deleted, hence no destructor.
    ClassName(const WinRt& runtime, const wchar_t* name) {
        result_ = runtime.createStringReference(name, static_cast<UINT32>(std::wcslen(name)), &header_, &string_);
    }
    HRESULT result() const { return result_; }
    HSTRING get() const { return string_; }

private:
    HSTRING_HEADER header_{};
    HSTRING string_ = nullptr;
    HRESULT result_;
};

// Fetches the class's activation factory directly as the wanted statics interface. No instance of
// the class is created.
template <typename Interface>
HRESULT GetStatics(const wchar_t* className, ComPtr<Interface>& statics) {
    const WinRt& runtime = Runtime();
    if (FAILED(runtime.missing)) return runtime.missing;
    const ClassName name(runtime, className);
    if (FAILED(name.result())) return name.result();
    return runtime.getActivationFactory(name.get(), __uuidof(Interface), &statics);
}

// Unlike the classes reached through GetStatics, the writer is needed as an instance, so it is
// activated and then asked for its IDataWriter interface.
HRESULT NewDataWriter(ComPtr<IDataWriter>& writer) {
    const WinRt& runtime = Runtime();
    if (FAILED(runtime.missing)) return runtime.missing;
    const ClassName name(runtime, kDataWriterClass);
    if (FAILED(name.result())) return name.result();
    ComPtr<IInspectable> instance;
    const HRESULT hr = runtime.activateInstance(name.get(), &instance);
    return FAILED(hr) ? hr : instance.As(&writer);
}

// System messages usually end in a line break, which would otherwise end up in the error text.
std::wstring TrimmedRight(std::wstring text) {
    while (!text.empty() && std::iswspace(text.back()))
        text.pop_back();
    return text;
}

std::wstring ErrorObjectDescription() {
    ComPtr<IErrorInfo> info;
    // GetErrorInfo also removes the error object from the thread, so a second call for the same
    // failure finds none. It returns S_FALSE, not a failure code, when there is no object.
    if (GetErrorInfo(0, &info) != S_OK || !info) return L"";
    BSTR description = nullptr;
    std::wstring text;
    if (SUCCEEDED(info->GetDescription(&description)) && description) text = description;
    SysFreeString(description);
    return TrimmedRight(text);
}

std::wstring SystemMessage(HRESULT code) {
    wchar_t* buffer = nullptr;
    // With the allocate flag the function expects the address of a pointer in place of a buffer,
    // hence the cast. The memory it allocates is released with LocalFree.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : L"";
    LocalFree(buffer);
    return TrimmedRight(text);
}

}  // namespace

// Blocks the calling thread until the operation leaves the Started state or a stop is requested.
// The text is assigned only on success; on every other path it keeps its old content.
std::wstring AwaitRecognition(IAsyncOperationOfOcrResult* operation, const std::stop_token& stop, std::wstring& text) {
    ComPtr<IAsyncInfo> info;
    HRESULT hr = operation->QueryInterface(__uuidof(IAsyncInfo), &info);
    if (FAILED(hr)) return OcrErrorText(hr);
    AsyncStatus status = Started;
    while (SUCCEEDED(hr = info->get_Status(&status)) && status == Started) {
        // The reader has given up on this reading; the operation ends on its own.
        if (stop.stop_requested()) {
            info->Cancel();
            return os::kOcrFailed;
        }
        Sleep(kPollMs);
    }
    if (FAILED(hr)) return OcrErrorText(hr);
    if (status == Error) {
        // The status only says that the operation failed; the reason is fetched separately. If
        // even that query fails, its own failure is reported instead.
        HRESULT code = E_FAIL;
        hr = info->get_ErrorCode(&code);
        return OcrErrorText(FAILED(hr) ? hr : code);
    }
    if (status != Completed) return os::kOcrFailed;
    ComPtr<IOcrResult> result;
    hr = operation->GetResults(&result);
    // The results are fetched before Close, since a closed operation can no longer supply them.
    info->Close();
    if (FAILED(hr)) return OcrErrorText(hr);
    if (!result) return os::kOcrFailed;
    HSTRING recognised = nullptr;
    hr = result->get_Text(&recognised);
    if (FAILED(hr)) return OcrErrorText(hr);
    UINT32 length = 0;
    // The characters belong to the string handle, so they are copied into text before the handle
    // is deleted.
    const wchar_t* raw = Runtime().stringRawBuffer(recognised, &length);
    text.assign(raw ? raw : L"", raw ? length : 0);
    Runtime().deleteString(recognised);
    return L"";
}

std::wstring CreateOcrEngine(OcrEngine& created) {
    ComPtr<IOcrEngineStatics> statics;
    HRESULT hr = GetStatics(kOcrEngineClass, statics);
    if (FAILED(hr)) return OcrErrorText(hr);
    // No engine, and no failure, when no language of the profile has OCR installed.
    hr = statics->TryCreateFromUserProfileLanguages(&created.engine);
    if (FAILED(hr)) return OcrErrorText(hr);
    if (!created.engine) return L"";
    UINT32 dimension = 0;
    hr = statics->get_MaxImageDimension(&dimension);
    if (FAILED(hr)) return OcrErrorText(hr);
    created.maxImageDimension = dimension;
    return L"";
}

// The pixels must hold four bytes each in tightly packed rows: an image of 200 by 50 needs 40000
// bytes. The size is not compared with maxImageDimension here.
std::wstring RecognizeBgraPixels(const OcrEngine& engine, std::vector<std::uint8_t>& pixels, int width, int height,
                                 const std::stop_token& stop, std::wstring& text) {
    ComPtr<IDataWriter> writer;
    HRESULT hr = NewDataWriter(writer);
    if (FAILED(hr)) return OcrErrorText(hr);
    hr = writer->WriteBytes(static_cast<UINT32>(pixels.size()), pixels.data());
    if (FAILED(hr)) return OcrErrorText(hr);
    ComPtr<IBuffer> buffer;
    hr = writer->DetachBuffer(&buffer);
    if (FAILED(hr)) return OcrErrorText(hr);
    ComPtr<ISoftwareBitmapStatics> bitmaps;
    hr = GetStatics(kSoftwareBitmapClass, bitmaps);
    if (FAILED(hr)) return OcrErrorText(hr);
    ComPtr<ISoftwareBitmap> bitmap;
    // The bitmap gets its own copy of the pixels. Alpha is ignored, so the fourth byte of a pixel
    // has no influence.
    hr = bitmaps->CreateCopyWithAlphaFromBuffer(buffer.Get(), kPixelFormatBgra8, width, height, kAlphaModeIgnore,
                                                &bitmap);
    if (FAILED(hr)) return OcrErrorText(hr);
    ComPtr<IAsyncOperationOfOcrResult> operation;
    hr = engine.engine->RecognizeAsync(bitmap.Get(), &operation);
    if (FAILED(hr)) return OcrErrorText(hr);
    if (!operation) return os::kOcrFailed;
    return AwaitRecognition(operation.Get(), stop, text);
}

// Call this soon after the failure and on the same thread, because the error object belongs to the
// thread. Its description is preferred, then the system's message for the code, then the bare
// number: E_FAIL would read "HRESULT 0x80004005".
std::wstring OcrErrorText(HRESULT code) {
    std::wstring text = ErrorObjectDescription();
    if (text.empty()) text = SystemMessage(code);
    if (!text.empty()) return text;
    wchar_t hex[32];
    std::swprintf(hex, 32, L"HRESULT 0x%08X", static_cast<unsigned>(code));
    return hex;
}
