// How the phrase book compares letters: case, accents and white space do not
// count. A text is read in place, one character at a time, and every character
// folds to a short run of UTF-8 bytes; a phrase is found where its folded form
// occurs in the folded text.
//
// What folds:
//  - Latin letters with any diacritic, and their capitals, to the base letter
//    (á à â ã ä å ā ă ą → a, ç → c, ñ → n, ı İ → i, ...), ligatures and ß to two
//    letters (æ → ae, œ → oe, ß → ss, þ → th); A to Z to a to z;
//  - Greek capitals to small letters, tonos and dialytika dropped, final sigma to σ;
//  - Cyrillic capitals to small letters (also the extended letters of Ukrainian,
//    Mongolian, ...), ё and ѐ to е;
//  - fullwidth ASCII to ASCII; typographic quotes, dashes and the ellipsis to ' " - ...;
//  - combining marks, Arabic vowel signs and tatweel, zero-width characters, the
//    soft hyphen and the byte-order mark to nothing;
//  - every kind of white space (tab, CR, LF, no-break and other Unicode spaces)
//    to one space, a run of them to a single space.
// Scripts without letter case (Chinese, Japanese, Thai, Arabic, Devanagari, ...)
// are compared character by character as written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// One character read in place from a text.
struct TextCharacter {
    char32_t codePoint;
    std::size_t units;  // bytes or UTF-16 units it takes
    bool broken;        // a malformed sequence: it stands for no character and nothing matches across it
};

// 8-bit text: a well-formed UTF-8 sequence is one character; a byte that does
// not begin one (a lead byte without its continuation bytes, C0, C1, F5 to FF, a
// stray continuation byte) is the ISO-8859-1 character of its value, so
// Latin-1 text reads as what it is. A lead byte followed by continuation bytes
// that do not form a valid sequence (cut short, over-long, a surrogate, beyond
// U+10FFFF) is broken, together with those continuation bytes.
TextCharacter ReadCharacter(std::string_view text, std::size_t at);
// Wide text: a surrogate pair is one character; a lone surrogate is broken.
TextCharacter ReadCharacter(std::wstring_view text, std::size_t at);

// The folded form of one character, as UTF-8 bytes written to out (room for
// 8); returns how many (0 when the character folds to nothing). White space
// folds to one space; collapsing a run is left to the caller.
std::size_t FoldCharacter(char32_t c, char* out);

// The folded form of a whole text: every character folded, runs of white space
// made one space, a broken sequence written as U+FFFD (which no phrase holds).
std::string FoldText(std::string_view text);
std::string FoldText(std::wstring_view text);
// A phrase as the phrase book stores it: folded, without space at either end.
std::string FoldPhrase(std::wstring_view phrase);
