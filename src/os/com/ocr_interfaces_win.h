// Windows: our declarations of the Windows Runtime interfaces the OCR reading
// uses (Windows.Media.Ocr, Windows.Graphics.Imaging, DataWriter of
// Windows.Storage.Streams), which no installed header provides. Slots are in
// the order of the published ABI; methods VRQ never calls keep their slot with
// plain pointer types. No virtual destructors: they would add slots.
#pragma once

#include <windows.h>

#include <asyncinfo.h>
#include <hstring.h>
#include <inspectable.h>
#include <windows.storage.streams.h>

namespace ocr_abi {

using ABI::Windows::Storage::Streams::IBuffer;

// Four bytes a pixel in the order blue, green, red, alpha, which is also the layout of a 32-bit
// GDI bitmap, so such pixels need no channel swap.
constexpr INT32 kPixelFormatBgra8 = 87;  // BitmapPixelFormat
// The fourth byte is not read as opacity. GDI drawing often leaves it 0, which would otherwise
// mean fully transparent.
constexpr INT32 kAlphaModeIgnore = 2;    // BitmapAlphaMode

// Only handed from the imaging statics to the engine.
struct ISoftwareBitmap : IInspectable {};

// IInspectable brings six slots (three of IUnknown, three of its own), so get_Lines is slot 6
// counted from 0 and get_Text is slot 8. Moving or removing a line here would make a call land on
// another method.
struct IOcrResult : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Lines(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TextAngle(IInspectable** value) = 0;
    // The caller owns the returned string and releases it with WindowsDeleteString; a null HSTRING
    // is a valid empty string.
    virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* value) = 0;
};

// IAsyncOperation<Windows.Media.Ocr.OcrResult>; its status is read through the
// IAsyncInfo the same object answers.
struct IAsyncOperationOfOcrResult : IInspectable {
    // The handler is an IUnknown because Windows Runtime delegates do not derive from
    // IInspectable.
    virtual HRESULT STDMETHODCALLTYPE put_Completed(IUnknown* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Completed(IUnknown** handler) = 0;
    // Gives the result only once the operation has completed; asked earlier, it returns a failure
    // code.
    virtual HRESULT STDMETHODCALLTYPE GetResults(IOcrResult** results) = 0;
};

// Recognition takes two steps: RecognizeAsync hands back an operation at once, and the text comes
// later through that operation's GetResults and the result's get_Text.
struct IOcrEngine : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE RecognizeAsync(ISoftwareBitmap* bitmap, IAsyncOperationOfOcrResult** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RecognizerLanguage(IInspectable** value) = 0;
};

// Answered by the activation factory of the OcrEngine class, not by an engine: the engine itself
// comes out of one of the two TryCreate methods.
struct IOcrEngineStatics : IInspectable {
    // The limit holds for width and height separately; a bitmap larger in either is refused by
    // recognition.
    virtual HRESULT STDMETHODCALLTYPE get_MaxImageDimension(UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AvailableRecognizerLanguages(IInspectable** value) = 0;
    // boolean is one byte, unlike the four-byte BOOL; a BOOL passed here would have only its first
    // byte written.
    virtual HRESULT STDMETHODCALLTYPE IsLanguageSupported(IInspectable* language, boolean* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryCreateFromLanguage(IInspectable* language, IOcrEngine** result) = 0;
    // Can succeed and still give a null engine, when none of the user's languages has a
    // recognizer, so the pointer needs a check as well as the HRESULT.
    virtual HRESULT STDMETHODCALLTYPE TryCreateFromUserProfileLanguages(IOcrEngine** result) = 0;
};

// Overloads of the runtime class have separate names here. Sharing one name would let the compiler
// choose the order of their slots, as some group overloaded virtual methods.
struct ISoftwareBitmapStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Copy(ISoftwareBitmap* source, ISoftwareBitmap** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE Convert(ISoftwareBitmap* source, INT32 format, ISoftwareBitmap** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ConvertWithAlpha(ISoftwareBitmap* source, INT32 format, INT32 alpha,
                                                       ISoftwareBitmap** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCopyFromBuffer(IBuffer* source, INT32 format, INT32 width, INT32 height,
                                                           ISoftwareBitmap** value) = 0;
    // Copies the pixels, so the buffer may be released afterwards. It must hold the whole image:
    // 100 by 50 pixels in BGRA8 take 100 * 50 * 4 = 20,000 bytes.
    virtual HRESULT STDMETHODCALLTYPE CreateCopyWithAlphaFromBuffer(IBuffer* source, INT32 format, INT32 width,
                                                                    INT32 height, INT32 alpha,
                                                                    ISoftwareBitmap** value) = 0;
};

// Passed by value in WriteDateTime, so it must stay a single 64-bit field like the system's own
// type; TimeSpanValue follows the same rule.
struct DateTimeValue {
    INT64 universalTime;
};
struct TimeSpanValue {
    INT64 duration;
};

// Bridges plain memory and the bitmap factory: bytes go in through WriteBytes, and DetachBuffer
// gives the IBuffer that the CreateCopy methods take as their source.
struct IDataWriter : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_UnstoredBufferLength(UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_UnicodeEncoding(INT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_UnicodeEncoding(INT32 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ByteOrder(INT32* value) = 0;
    // Affects the multi-byte numbers written below, not WriteByte or WriteBytes, which keep the
    // order given.
    virtual HRESULT STDMETHODCALLTYPE put_ByteOrder(INT32 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteByte(BYTE value) = 0;
    // The count comes first, then the bytes.
    virtual HRESULT STDMETHODCALLTYPE WriteBytes(UINT32 valueSize, BYTE* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteBuffer(IBuffer* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteBufferRange(IBuffer* buffer, UINT32 start, UINT32 count) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteBoolean(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteGuid(GUID value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteInt16(INT16 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteInt32(INT32 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteInt64(INT64 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteUInt16(UINT16 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteUInt32(UINT32 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteUInt64(UINT64 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteSingle(FLOAT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteDouble(DOUBLE value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteDateTime(DateTimeValue value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteTimeSpan(TimeSpanValue value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteString(HSTRING value, UINT32* codeUnitCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE MeasureString(HSTRING value, UINT32* codeUnitCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE StoreAsync(IInspectable** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE FlushAsync(IInspectable** operation) = 0;
    // Hands over what has been written so far and takes it away from the writer; the caller
    // releases the buffer it receives.
    virtual HRESULT STDMETHODCALLTYPE DetachBuffer(IBuffer** buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE DetachStream(IInspectable** outputStream) = 0;
};

}  // namespace ocr_abi

// These tie each interface id to its type for __uuidof, and stand outside the namespace because
// the macro defines its specialisations at global scope. A wrong digit still compiles, but
// QueryInterface then answers E_NOINTERFACE. The id of the asynchronous operation belongs to the
// generic interface with OcrResult filled in, so it cannot serve for another result type.
__CRT_UUID_DECL(ocr_abi::IOcrResult, 0x9bd235b2, 0x175b, 0x3d6a, 0x92, 0xe2, 0x38, 0x8c, 0x20, 0x6e, 0x2f, 0x63)
__CRT_UUID_DECL(ocr_abi::IAsyncOperationOfOcrResult, 0xc7d7118e, 0xae36, 0x59c0, 0xac, 0x76, 0x7b, 0xad, 0xee, 0x71,
                0x1c, 0x8b)
__CRT_UUID_DECL(ocr_abi::IOcrEngine, 0x5a14bc41, 0x5b76, 0x3140, 0xb6, 0x80, 0x88, 0x25, 0x56, 0x26, 0x83, 0xac)
__CRT_UUID_DECL(ocr_abi::IOcrEngineStatics, 0x5bffa85a, 0x3384, 0x3540, 0x99, 0x40, 0x69, 0x91, 0x20, 0xd4, 0x28, 0xa8)
__CRT_UUID_DECL(ocr_abi::ISoftwareBitmap, 0x689e0708, 0x7eef, 0x483f, 0x96, 0x3f, 0xda, 0x93, 0x88, 0x18, 0xe0, 0x73)
__CRT_UUID_DECL(ocr_abi::ISoftwareBitmapStatics, 0xdf0385db, 0x672f, 0x4a9d, 0x80, 0x6e, 0xc2, 0x44, 0x2f, 0x34, 0x3e,
                0x86)
__CRT_UUID_DECL(ocr_abi::IDataWriter, 0x64b89265, 0xd341, 0x4922, 0xb3, 0x8a, 0xdd, 0x4a, 0xf8, 0x80, 0x8c, 0x4e)
