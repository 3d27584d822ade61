// Secrets at rest: the data-protection API for the current Windows user and
// the system's Base64 codec.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace os {

// Encrypts for the current user (no extra entropy, never prompts).
std::optional<std::string> ProtectForUser(std::string_view plain);
// Decrypts what ProtectForUser produced for this user; nothing on any failure.
std::optional<std::string> UnprotectForUser(std::string_view blob);
// Standard Base64 with padding, on one line.
std::wstring EncodeBase64(std::string_view bytes);
// Nothing when the text is not Base64.
std::optional<std::string> DecodeBase64(const std::wstring& text);

}  // namespace os
