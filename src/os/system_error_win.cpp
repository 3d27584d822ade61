// Windows: the system's message table, in the user's language.
#include "os/system_error.h"

#include <windows.h>

namespace os {

std::wstring SystemErrorText(std::uint32_t error) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : L"";
    LocalFree(buffer);
    return text;
}

}  // namespace os
