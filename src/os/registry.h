// Reading the current user's registry.
#pragma once

#include <optional>
#include <string>

namespace os {

// A value of type string or expandable string (not expanded) under a key of
// HKEY_CURRENT_USER, read into a 65536-byte buffer; nothing otherwise.
std::optional<std::wstring> ReadUserRegistryString(const std::wstring& key, const std::wstring& value);

}  // namespace os
