/*
 * Reduces text to a plain comparison form, so that É, é and an e followed by a combining accent
 * all become e. FoldWhole drives the work: ReadCharacter takes one character and says how many
 * units it used, FoldCharacter writes its folded bytes, and the loop appends them while merging
 * spaces. FoldCharacter tries its cases in a fixed order, from ASCII through white space, dropped
 * marks and the alphabets to punctuation; what none of them takes is copied as UTF-8. No state is
 * kept between calls.
 */
#include "detect/text_folding.h"

#include <cstring>
#include <type_traits>

#include "base/utf8.h"

namespace {

// Base letters of U+00C0 to U+00FF; null keeps the character (× and ÷).
constexpr const char* kLatin1Letters[64] = {
    "a", "a", "a", "a", "a", "a", "ae", "c",     "e", "e", "e", "e", "i", "i", "i",  "i",   //
    "d", "n", "o", "o", "o", "o", "o",  nullptr, "o", "u", "u", "u", "u", "y", "th", "ss",  //
    "a", "a", "a", "a", "a", "a", "ae", "c",     "e", "e", "e", "e", "i", "i", "i",  "i",   //
    "d", "n", "o", "o", "o", "o", "o",  nullptr, "o", "u", "u", "u", "u", "y", "th", "y",
};

// Base letters of U+0100 to U+017F (Latin Extended-A), one per character;
// '#' marks the two ligatures, ĳ and œ.
constexpr char kExtendedALetters[] =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii##jjkkkllllllllllnnnnnnnnnoooooo##"
    "rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
// One entry per code point plus the closing NUL. A letter added or lost would shift the entries
// after it, so that c - 0x0100 picks the wrong one.
static_assert(sizeof kExtendedALetters == 0x80 + 1);

// Base letters of U+1E00 to U+1EFF (Latin Extended Additional: Vietnamese and
// others); '.' keeps the character, '#' is ẞ.
constexpr char kExtendedAdditionalLetters[] =
    "aabbbbbbccddddddddddeeeeeeeeeeffgghhhhhhhhhhiiiikkkkkkllllllllmmmmmmnnnnnnnnoooooooopppp"
    "rrrrrrrrssssssssssttttttttuuuuuuuuuuvvvvwwwwwwwwwwxxxxyyzzzzzzhtwyasss#."
    "aaaaaaaaaaaaaaaaaaaaaaaaeeeeeeeeeeeeeeeeiiiioooooooooooooooooooooooouuuuuuuuuuuuuuyyyyyyyy......";
static_assert(sizeof kExtendedAdditionalLetters == 0x100 + 1);

// Selected letters of Latin Extended-B: Vietnamese ơ ư, Romanian ș ț, the
// caron forms and others that real texts use.
struct LetterRange {
    // Both ends are inclusive; a single letter has first equal to last.
    char32_t first;
    char32_t last;
    const char* letter;
};
// The lookup takes the first range that holds c, so ranges must not overlap with different
// letters. A code point in a gap, such as U+01E4, is kept as it is.
constexpr LetterRange kExtendedBLetters[] = {
    {0x0180, 0x0181, "b"},  {0x0187, 0x0188, "c"}, {0x0189, 0x018A, "d"},  {0x0191, 0x0192, "f"}, {0x0197, 0x0197, "i"},
    {0x0198, 0x0199, "k"},  {0x019A, 0x019A, "l"}, {0x019D, 0x019E, "n"},  {0x019F, 0x01A1, "o"}, {0x01AF, 0x01B0, "u"},
    {0x01B3, 0x01B4, "y"},  {0x01B5, 0x01B6, "z"}, {0x01CD, 0x01CE, "a"},  {0x01CF, 0x01D0, "i"}, {0x01D1, 0x01D2, "o"},
    {0x01D3, 0x01DC, "u"},  {0x01DE, 0x01E1, "a"}, {0x01E2, 0x01E3, "ae"}, {0x01E6, 0x01E7, "g"}, {0x01E8, 0x01E9, "k"},
    {0x01EA, 0x01ED, "o"},  {0x01F0, 0x01F0, "j"}, {0x01F4, 0x01F5, "g"},  {0x01F8, 0x01F9, "n"}, {0x01FA, 0x01FB, "a"},
    {0x01FC, 0x01FD, "ae"}, {0x01FE, 0x01FF, "o"}, {0x0200, 0x0203, "a"},  {0x0204, 0x0207, "e"}, {0x0208, 0x020B, "i"},
    {0x020C, 0x020F, "o"},  {0x0210, 0x0213, "r"}, {0x0214, 0x0217, "u"},  {0x0218, 0x0219, "s"}, {0x021A, 0x021B, "t"},
    {0x021E, 0x021F, "h"},  {0x0220, 0x0220, "n"}, {0x0226, 0x0227, "a"},  {0x0228, 0x0229, "e"}, {0x022A, 0x0231, "o"},
    {0x0232, 0x0233, "y"},  {0x023D, 0x023D, "l"}, {0x0243, 0x0243, "b"},
};

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Marks and invisible characters that never change what a text says.
bool FoldsToNothing(char32_t c) {
    // The Cyrillic marks U+0483 to U+0489 lie inside the range that FoldCharacter hands to
    // FoldCyrillic, so this test has to come first there.
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) ||
           (c >= 0x064B && c <= 0x065F) || c == 0x0670 || c == 0x0640 || c == 0x00AD || (c >= 0x200B && c <= 0x200F) ||
           c == 0x2060 || c == 0xFEFF;
}

char32_t FoldGreek(char32_t c) {
    // U+03A2 is unassigned; shifting it would give U+03C2, the final sigma. The shift comes before
    // the switch so that accented capitals pass through both: Ϊ U+03AA becomes U+03CA, then ι
    // U+03B9.
    if (c >= 0x0391 && c <= 0x03AB && c != 0x03A2) c += 0x20;  // capitals
    switch (c) {
        case 0x0386:
        case 0x03AC: return 0x03B1;
        case 0x0388:
        case 0x03AD: return 0x03B5;
        case 0x0389:
        case 0x03AE: return 0x03B7;
        case 0x038A:
        case 0x0390:
        case 0x03AF:
        case 0x03CA: return 0x03B9;
        case 0x038C:
        case 0x03CC: return 0x03BF;
        case 0x038E:
        case 0x03B0:
        case 0x03CB:
        case 0x03CD: return 0x03C5;
        case 0x038F:
        case 0x03CE: return 0x03C9;
        case 0x03C2: return 0x03C3;
        default: return c;
    }
}

char32_t FoldCyrillic(char32_t c) {
    // Ё U+0401 becomes U+0451 here and then е U+0435 two lines below, so the shift must precede
    // that test.
    if (c >= 0x0400 && c <= 0x040F) c += 0x50;
    if (c >= 0x0410 && c <= 0x042F) c += 0x20;
    if (c == 0x0450 || c == 0x0451) return 0x0435;  // ѐ ё → е
    // In these blocks a capital is even and its small letter is the next code point: Ґ U+0490
    // becomes U+0491.
    const bool evenCapital =
        (c >= 0x0460 && c <= 0x0481) || (c >= 0x048A && c <= 0x04BF) || (c >= 0x04D0 && c <= 0x052F);
    if (evenCapital && c % 2 == 0) return c + 1;
    // Here the parity is reversed, capitals being odd: U+04C1 becomes U+04C2. U+04C0 stands
    // outside the pairs, its small letter being U+04CF.
    if (c >= 0x04C1 && c <= 0x04CE && c % 2 == 1) return c + 1;
    if (c == 0x04C0) return 0x04CF;
    return c;
}

// Copies no terminating NUL; the caller goes by the returned length.
std::size_t WriteAscii(const char* letters, char* out) {
    const std::size_t length = std::strlen(letters);
    std::memcpy(out, letters, length);
    return length;
}

// Writes the base letters of a Latin letter with a diacritic; false when c is none.
bool FoldLatinLetter(char32_t c, char* out, std::size_t& length) {
    // A dot means that no table has an entry, both as the starting value and inside the Extended
    // Additional table. length is set only when the result is true.
    char letter = '.';
    if (c >= 0xC0 && c <= 0xFF) {
        const char* base = kLatin1Letters[c - 0xC0];
        if (base == nullptr) return false;
        length = WriteAscii(base, out);
        return true;
    }
    if (c >= 0x0100 && c <= 0x017F) letter = kExtendedALetters[c - 0x0100];
    if (c >= 0x1E00 && c <= 0x1EFF) letter = kExtendedAdditionalLetters[c - 0x1E00];
    if (c >= 0x0180 && c <= 0x024F) {
        for (const LetterRange& r : kExtendedBLetters) {
            if (c < r.first || c > r.last) continue;
            length = WriteAscii(r.letter, out);
            return true;
        }
    }
    if (letter == '.') return false;
    if (letter == '#') {
        // The tables hold '#' at U+0132, U+0133, U+0152, U+0153 and U+1E9E only, so two
        // comparisons tell the ligatures apart. A new '#' entry would need its own case here.
        length = WriteAscii(c <= 0x0133 ? "ij" : c <= 0x0153 ? "oe" : "ss", out);
    } else {
        out[0] = letter;
        length = 1;
    }
    return true;
}

template <typename Char>
std::string FoldWhole(std::basic_string_view<Char> text) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const TextCharacter c = ReadCharacter(text, at);
        at += c.units;
        char bytes[8];
        const std::size_t length = c.broken ? WriteUtf8(0xFFFD, bytes) : FoldCharacter(c.codePoint, bytes);
        // Only a space right after a space already written is skipped. A character that folds to
        // nothing appends no bytes, so space, U+200B, space still gives one space. A leading or
        // trailing run leaves one space, which FoldPhrase removes.
        if (length == 1 && bytes[0] == ' ' && !folded.empty() && folded.back() == ' ') continue;
        folded.append(bytes, length);
    }
    return folded;
}

}  // namespace

TextCharacter ReadCharacter(std::string_view text, std::size_t at) {
    // A byte that begins no sequence is the ISO-8859-1 character of its value.
    const Utf8Step step = ReadUtf8(text, at);
    return {step.codePoint, step.length, step.kind == Utf8Step::Kind::Broken};
}

TextCharacter ReadCharacter(std::wstring_view text, std::size_t at) {
    // wchar_t is 16 bits on Windows (UTF-16) and 32 on Linux (code points).
    const char32_t c = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[at]));
    // Without the bounds check, a high surrogate at the end of the text would read past it;
    // instead it falls through and is reported as broken.
    if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF && at + 1 < text.size()) {
        const char32_t low = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[at + 1]));
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. If the
        // second unit is no low surrogate, only the first is consumed, and the next call reads the
        // second by itself.
        if (low >= 0xDC00 && low <= 0xDFFF) return {0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00), 2, false};
    }
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return {0xFFFD, 1, true};
    return {c, 1, false};
}

std::size_t FoldCharacter(char32_t c, char* out) {
    // ASCII needs no table. Control characters other than white space stay as they are.
    if (c < 0x80) {
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (IsWhiteSpace(c)) c = ' ';
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (IsWhiteSpace(c)) return WriteAscii(" ", out);
    if (FoldsToNothing(c)) return 0;
    std::size_t length = 0;
    if (FoldLatinLetter(c, out, length)) return length;
    if (c >= 0x0370 && c <= 0x03FF) return WriteUtf8(FoldGreek(c), out);
    if (c >= 0x0400 && c <= 0x052F) return WriteUtf8(FoldCyrillic(c), out);
    // Ａ U+FF21 becomes U+0041 and then a. The shifted value lies between 0x21 and 0x7E, so the
    // second call ends in the ASCII branch and recurses no further.
    if (c >= 0xFF01 && c <= 0xFF5E) return FoldCharacter(c - 0xFEE0, out);  // fullwidth ASCII
    switch (c) {
        case 0x2018:
        case 0x2019:
        case 0x201A:
        case 0x201B:
        case 0x2032:
        case 0x00B4: return WriteAscii("'", out);
        case 0x201C:
        case 0x201D:
        case 0x201E:
        case 0x201F:
        case 0x2033:
        case 0x00AB:
        case 0x00BB: return WriteAscii("\"", out);
        case 0x2010:
        case 0x2011:
        case 0x2012:
        case 0x2013:
        case 0x2014:
        case 0x2015:
        case 0x2212: return WriteAscii("-", out);
        case 0x2026: return WriteAscii("...", out);
        default: return WriteUtf8(c, out);
    }
}

std::string FoldText(std::string_view text) { return FoldWhole(text); }
std::string FoldText(std::wstring_view text) { return FoldWhole(text); }

std::string FoldPhrase(std::wstring_view phrase) {
    std::string folded = FoldWhole(phrase);
    // Since FoldWhole leaves at most one space at each end, " Olá  Mundo " arrives as " ola mundo
    // ": begin is 1, the last letter is at 9, and 9 + 1 - 1 = 9 bytes are kept. A phrase of
    // nothing but spaces or dropped characters gives an empty string.
    const std::size_t begin = folded.find_first_not_of(' ');
    if (begin == std::string::npos) return std::string();
    return folded.substr(begin, folded.find_last_not_of(' ') + 1 - begin);
}
