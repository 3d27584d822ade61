/*
 * Builds the quoted literal in one pass over the text.
 */
#include "panel/json_string.h"

#include <cstdint>

std::wstring EscapeJsonString(const std::wstring& text) {
    std::wstring out = L"\"";
    // Room for the text and both quotes; each escape takes one unit more, so the string may still
    // grow.
    out.reserve(text.size() + 2);
    for (wchar_t c : text) {
        switch (c) {
            case L'\t': out += L"\\t"; break;
            case L'\n': out += L"\\n"; break;
            case L'\r': out += L"\\r"; break;
            case L'"': out += L"\\\""; break;
            case L'\\': out += L"\\\\"; break;
            default:
                if (static_cast<std::uint32_t>(c) >= 32) out += c;
                break;
        }
    }
    return out + L"\"";
}
