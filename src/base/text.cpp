/*
 * Converts between wide and byte strings, trims, folds ASCII case and cuts text into lines. The
 * Latin-1 and UTF-8 encoders walk whole code points, joining surrogate pairs, and the UTF-8
 * decoder splits them again where wchar_t is 16 bits. Malformed input is replaced rather than
 * reported, so IsUtf8 has to decode and count the replacements.
 */
#include "base/text.h"

#include <algorithm>
#include <cstdint>

#include "base/utf8.h"

namespace {

bool IsTrimmed(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Walks the code points of a wide string, joining UTF-16 surrogate pairs
// (wchar_t is 16 bits on Windows, 32 on Linux).
template <typename Visit>
void ForEachCodePoint(const std::wstring& text, Visit visit) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        // A surrogate without its partner is passed on alone, so each visitor has to cope with
        // one.
        if (sizeof(wchar_t) == 2 && IsHighSurrogate(c) && i + 1 < text.size() &&
            IsLowSurrogate(static_cast<char32_t>(text[i + 1]))) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        visit(c);
    }
}

void AppendCodePoint(std::wstring& out, char32_t c) {
    if (sizeof(wchar_t) == 2 && c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<wchar_t>(c));
    }
}

}  // namespace

std::wstring TrimText(const std::wstring& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsTrimmed(text[begin]))
        ++begin;
    // Stopping at begin gives an empty string for text that is all blanks.
    while (end > begin && IsTrimmed(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string FoldAsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::wstring FoldAsciiLower(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return out;
}

std::string ToLatin1(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t c) { out.push_back(c <= 0xFF ? static_cast<char>(c) : '?'); });
    return out;
}

bool FitsLatin1(std::wstring_view text) {
    // Testing single units is enough: both halves of a surrogate pair lie above 0xFF.
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return static_cast<std::uint32_t>(c) <= 0xFF; });
}

std::wstring FromLatin1(std::string_view bytes) {
    std::wstring out(bytes.size(), L'\0');
    // Without the step through unsigned char, a signed char such as 0xE9 would widen to a negative
    // value instead of U+00E9.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    return out;
}

std::string ToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t c) {
        // WriteUtf8 accepts neither surrogates nor values past U+10FFFF, so they are swapped
        // before the call.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;  // lone surrogate
        char bytes[4];
        out.append(bytes, WriteUtf8(c, bytes));
    });
    return out;
}

std::wstring FromUtf8(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Step step = ReadUtf8(bytes, i);
        AppendCodePoint(out, step.kind == Utf8Step::Kind::Character ? step.codePoint : 0xFFFD);
        // A step takes at least one byte, even a malformed one, so the loop ends.
        i += step.length;
    }
    return out;
}

bool IsUtf8(std::string_view bytes) {
    const std::wstring decoded = FromUtf8(bytes);
    // A U+FFFD that the bytes themselves spell is no sign of a malformed sequence.
    std::size_t spelled = 0;
    for (std::size_t at = bytes.find("\xEF\xBF\xBD"); at != std::string_view::npos;
         at = bytes.find("\xEF\xBF\xBD", at + 3))
        ++spelled;
    return static_cast<std::size_t>(std::count(decoded.begin(), decoded.end(), L'\xFFFD')) == spelled;
}

// Steps at once so that the first line is ready to read; over empty bytes this already gives the
// end iterator.
TextFileLines::Iterator::Iterator(std::string_view rest) : rest_(rest) { ++*this; }

TextFileLines::Iterator& TextFileLines::Iterator::operator++() {
    // Reading the last line empties rest_ but leaves atEnd_ false; only the step after it marks
    // the end, so that line is still visited.
    if (rest_.empty()) {
        atEnd_ = true;
        line_ = std::string_view();
        return *this;
    }
    const std::size_t lf = rest_.find('\n');
    line_ = rest_.substr(0, lf);
    // A CR is dropped only before an LF: "a\r\nb\r" gives "a" and "b\r".
    if (lf != std::string_view::npos && !line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    rest_ = lf == std::string_view::npos ? std::string_view() : rest_.substr(lf + 1);
    return *this;
}
