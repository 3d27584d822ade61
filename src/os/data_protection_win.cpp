// Windows: DPAPI in user scope and crypt32's Base64.
#include "os/data_protection.h"

#include <windows.h>
#include <wincrypt.h>

namespace os {
namespace {

// Copies the result and frees the system's buffer, which DPAPI allocates with LocalAlloc. After a
// failure there is no buffer to free. The reference lets callers pass the API call and its output
// in one expression.
std::optional<std::string> TakeBlob(BOOL ok, DATA_BLOB& out) {
    if (!ok) return std::nullopt;
    std::string bytes(reinterpret_cast<const char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return bytes;
}

// Borrows the bytes without copying, so the view must outlive the blob. The const_cast only
// satisfies the struct's type; the API reads its input.
DATA_BLOB InputBlob(std::string_view bytes) {
    DATA_BLOB blob;
    blob.cbData = static_cast<DWORD>(bytes.size());
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    return blob;
}

}  // namespace

std::optional<std::string> ProtectForUser(std::string_view plain) {
    DATA_BLOB in = InputBlob(plain);
    DATA_BLOB out{};
    return TakeBlob(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out), out);
}

// Fails for another user's data or altered bytes.
std::optional<std::string> UnprotectForUser(std::string_view blob) {
    DATA_BLOB in = InputBlob(blob);
    DATA_BLOB out{};
    return TakeBlob(CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out), out);
}

std::wstring EncodeBase64(std::string_view bytes) {
    if (bytes.empty()) return std::wstring();
    const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    DWORD length = 0;
    // The first call asks for the size, terminator included: three bytes need 5 characters here,
    // and the second call then reports 4.
    if (!CryptBinaryToStringW(data, static_cast<DWORD>(bytes.size()), flags, nullptr, &length)) return std::wstring();
    std::wstring text(length, L'\0');
    if (!CryptBinaryToStringW(data, static_cast<DWORD>(bytes.size()), flags, text.data(), &length))
        return std::wstring();
    text.resize(length);  // the second call reports the length without the terminator
    return text;
}

std::optional<std::string> DecodeBase64(const std::wstring& text) {
    // Empty text is valid and yields an empty string, not nullopt, which mirrors EncodeBase64.
    if (text.empty()) return std::string();
    const DWORD size = static_cast<DWORD>(text.size());
    DWORD length = 0;
    if (!CryptStringToBinaryW(text.c_str(), size, CRYPT_STRING_BASE64, nullptr, &length, nullptr, nullptr))
        return std::nullopt;
    std::string bytes(length, '\0');
    if (!CryptStringToBinaryW(text.c_str(), size, CRYPT_STRING_BASE64, reinterpret_cast<BYTE*>(bytes.data()), &length,
                              nullptr, nullptr))
        return std::nullopt;
    // Trims to the count of bytes the second call wrote.
    bytes.resize(length);
    return bytes;
}

}  // namespace os
