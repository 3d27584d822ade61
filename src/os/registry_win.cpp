// Windows: string values under HKEY_CURRENT_USER.
#include "os/registry.h"

#include <windows.h>

#include <vector>

namespace os {

// Queries the value once into a fixed buffer and closes the key before judging the outcome, so the
// returns after the query need no clean-up. A value too large for the buffer makes the query fail
// and counts as nothing.
std::optional<std::wstring> ReadUserRegistryString(const std::wstring& key, const std::wstring& value) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return std::nullopt;
    std::vector<BYTE> buffer(65536);
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(buffer.size());
    const LSTATUS status = RegQueryValueExW(opened, value.c_str(), nullptr, &type, buffer.data(), &size);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
    // size now holds the bytes stored: "ab" with its terminator is 6 bytes, so 3 characters,
    // trimmed to 2 below.
    std::wstring text(reinterpret_cast<const wchar_t*>(buffer.data()), size / sizeof(wchar_t));
    // Stored strings usually carry their terminator; some do not.
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

}  // namespace os
