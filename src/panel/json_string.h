// The string literals of the panel's state message.
#pragma once

#include <string>

// A JSON string literal, unit by unit: tab, LF, CR, quote and backslash escaped,
// every other control character dropped, everything else copied (no \u escapes).
std::wstring EscapeJsonString(const std::wstring& text);
