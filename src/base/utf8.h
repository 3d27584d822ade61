// The UTF-8 form of one character, read and written here only: the program's
// text conversions (text.h) and the phrase book's folding (text_folding.h)
// both stand on these two steps. Inline, so that the folding's hot path keeps
// them within its own loop.
#pragma once

#include <cstddef>
#include <string_view>

// What the bytes at one position hold.
struct Utf8Step {
    enum class Kind : unsigned char {
        Character,  // a well-formed sequence: codePoint is its character
        Stray,      // a byte that begins no sequence: codePoint is the byte's value
        Broken,     // a lead byte and continuation bytes that form no character
    };
    char32_t codePoint;
    std::size_t length;  // bytes taken, at least 1
    Kind kind;
};

// One step at bytes[at] (at < size). Stray is one byte: C0, C1, F5 to FF, a
// continuation byte alone, or a lead byte not followed by a continuation byte.
// Broken is a lead byte with the continuation bytes that follow it, up to the
// count it announces, when they are cut short or spell an over-long form, a
// surrogate or a value beyond U+10FFFF.
inline Utf8Step ReadUtf8(std::string_view bytes, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return {lead, 1, Utf8Step::Kind::Character};
    std::size_t extra = 0;
    char32_t c = 0;
    unsigned char lowest = 0x80;  // of the second byte
    unsigned char highest = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, c = lead & 0x0F;
        if (lead == 0xE0) lowest = 0xA0;   // over-long
        if (lead == 0xED) highest = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, c = lead & 0x07;
        if (lead == 0xF0) lowest = 0x90;   // over-long
        if (lead == 0xF4) highest = 0x8F;  // beyond U+10FFFF
    } else {
        return {lead, 1, Utf8Step::Kind::Stray};
    }
    std::size_t following = 0;
    while (following < extra && at + 1 + following < bytes.size() &&
           (static_cast<unsigned char>(bytes[at + 1 + following]) & 0xC0) == 0x80)
        ++following;
    if (following == 0) return {lead, 1, Utf8Step::Kind::Stray};
    const unsigned char second = static_cast<unsigned char>(bytes[at + 1]);
    if (following < extra || second < lowest || second > highest)
        return {0xFFFD, 1 + following, Utf8Step::Kind::Broken};
    for (std::size_t i = 1; i <= extra; ++i)
        c = (c << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
    return {c, 1 + extra, Utf8Step::Kind::Character};
}

// Writes the UTF-8 form of a character (not a surrogate, at most U+10FFFF) to
// out, which has room for 4 bytes; returns how many.
inline std::size_t WriteUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}
