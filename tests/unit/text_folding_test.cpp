#include "detect/text_folding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "base/text.h"

namespace {

struct FoldCase {
    const char* text;      // 8-bit text as a log holds it
    const char* expected;  // its folded UTF-8
};

}  // namespace

TEST(FoldText, EightBitTextFoldsAsUtf8OrAsIso88591) {
    const FoldCase cases[] = {
        // UTF-8: Portuguese, Spanish, German, Turkish, Vietnamese, Polish letters and capitals
        {"Voc\xC3\xAA FOI BANIDO", "voce foi banido"},
        {"\xC3\x81\xC3\x80\xC3\x82\xC3\x83\xC3\x84 \xC3\xA9\xC3\xAA\xC3\xAD\xC3\xB3\xC3\xB4\xC3\xB5\xC3\xBA\xC3\xBC "
         "\xC3\xA7\xC3\x87 \xC3\xB1\xC3\x91",
         "aaaaa eeiooouu cc nn"},
        {"Stra\xC3\x9F"
         "e \xC3\x86 \xC5\x92",
         "strasse ae oe"},
        {"\xC4\xB0stanbul \xC4\xB1", "istanbul i"},
        {"Vi\xE1\xBB\x87t Nam \xC6\xA0", "viet nam o"},
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "lodz"},
        // Greek and Cyrillic: capitals, tonos, final sigma, ё
        {"\xCE\x91\xCF\x80\xCE\xBF\xCE\xBA\xCE\xBB\xCE\xB5\xCE\xAF\xCF\x83\xCF\x84\xCE\xB7\xCE\xBA\xCE\xB5\xCF\x82",
         "\xCE\xB1\xCF\x80\xCE\xBF\xCE\xBA\xCE\xBB\xCE\xB5\xCE\xB9\xCF\x83\xCF\x84\xCE\xB7\xCE\xBA\xCE\xB5\xCF\x83"},
        {"\xD0\x92\xD0\xAB \xD0\x97\xD0\x90\xD0\x91\xD0\x90\xD0\x9D\xD0\x95\xD0\x9D\xD0\xAB \xD0\x81",
         "\xD0\xB2\xD1\x8B \xD0\xB7\xD0\xB0\xD0\xB1\xD0\xB0\xD0\xBD\xD0\xB5\xD0\xBD\xD1\x8B \xD0\xB5"},
        // scripts without case stay as written
        {"\xE4\xBD\xA0\xE5\xB7\xB2\xE8\xA2\xAB\xE5\xB0\x81\xE7\xA6\x81",
         "\xE4\xBD\xA0\xE5\xB7\xB2\xE8\xA2\xAB\xE5\xB0\x81\xE7\xA6\x81"},
        // combining marks, zero-width characters, typography, fullwidth letters
        {"voce\xCC\x82 foi\xE2\x80\x8B banido", "voce foi banido"},
        {"You\xE2\x80\x99ve \xE2\x80\x9C"
         "banned\xE2\x80\x9D \xE2\x80\x94 bye\xE2\x80\xA6",
         "you've \"banned\" - bye..."},
        {"\xEF\xBC\xA2\xEF\xBC\xA1\xEF\xBC\xAE", "ban"},
        // white space: every kind is one space, a run is one space
        {"a \t\r\n b\xC2\xA0\xC2\xA0"
         "c\xE2\x80\xAF"
         "d",
         "a b c d"},
        // ISO-8859-1: a byte that begins no UTF-8 sequence is its Latin-1 letter
        {"Voc\xEA foi banido", "voce foi banido"},
        {"SERVI\xC7O \xC0 DISTANCIA \xF5\xFA\xFC", "servico a distancia ouu"},
        {"Nao \xE9 poss\xEDvel", "nao e possivel"},
    };
    for (const FoldCase& c : cases)
        EXPECT_EQ(FoldText(std::string_view(c.text)), c.expected) << c.text;
}

TEST(FoldText, WideTextFoldsTheSameCharactersAsUtf8) {
    EXPECT_EQ(FoldText(std::wstring_view(L"Voc\u00CA FOI BANIDO")), "voce foi banido");
    EXPECT_EQ(FoldText(std::wstring_view(L"\u0412\u044B \u0417\u0410\u0411\u0410\u041D\u0415\u041D\u042B")),
              "\xD0\xB2\xD1\x8B \xD0\xB7\xD0\xB0\xD0\xB1\xD0\xB0\xD0\xBD\xD0\xB5\xD0\xBD\xD1\x8B");
    EXPECT_EQ(FoldText(std::wstring_view(L"x\U0001F600y")), "x\xF0\x9F\x98\x80y");  // a pair is one character
    // A lone surrogate is broken: it stands for nothing any phrase holds.
    const std::wstring lone = {L'a', static_cast<wchar_t>(0xD800), L'b'};
    EXPECT_EQ(FoldText(std::wstring_view(lone)),
              "a\xEF\xBF\xBD"
              "b");
    // The first and last pair, the characters either side of the surrogates,
    // and surrogates out of place: a low one alone, the two swapped, a high
    // one before a letter, before another high one, at the end.
    EXPECT_EQ(FoldText(std::wstring_view(L"\U00010000\U0010FFFF")), "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
    const std::wstring around = {static_cast<wchar_t>(0xD7FF), static_cast<wchar_t>(0xE000)};
    EXPECT_EQ(FoldText(std::wstring_view(around)), "\xED\x9F\xBF\xEE\x80\x80");
    const std::wstring misplaced = {static_cast<wchar_t>(0xDFFF), static_cast<wchar_t>(0xDC00),
                                    static_cast<wchar_t>(0xD800), L'x',
                                    static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xDBFF)};
    EXPECT_EQ(FoldText(std::wstring_view(misplaced)),
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
              "x\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(ReadCharacter(std::wstring_view(misplaced), 0).codePoint, 0xFFFDu);
    // Where wchar_t holds whole code points (not on Windows), surrogates never
    // pair, and nothing lies beyond U+10FFFF.
    const std::wstring pair = {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xDC00)};
    EXPECT_EQ(FoldText(std::wstring_view(pair)),
              sizeof(wchar_t) == 2 ? "\xF0\x90\x80\x80" : "\xEF\xBF\xBD\xEF\xBF\xBD");
    if (sizeof(wchar_t) == 4) {
        const std::uint32_t beyond = 0x110000;
        EXPECT_EQ(FoldText(std::wstring(1, static_cast<wchar_t>(beyond))), "\xEF\xBF\xBD");
    }
}

TEST(ReadCharacter, BrokenUtf8TakesItsContinuationBytesAndNothingMore) {
    struct Case {
        const char* bytes;
        char32_t codePoint;
        std::size_t units;
        bool broken;
    };
    const Case cases[] = {
        {"a", U'a', 1, false},
        {"\xC3\xA9", U'\u00E9', 2, false},
        {"\xE2\x82\xAC", U'\u20AC', 3, false},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4, false},
        {"\xE2\x82"
         "b",
         0xFFFD, 2, true},                      // cut short: the next character is whole
        {"\xE0\x80\x80", 0xFFFD, 3, true},      // over-long
        {"\xE0\x80\x80\x80", 0xFFFD, 3, true},  // and no continuation byte more
        {"\xC0\xAF", U'\u00C0', 1, false},      // C0 begins no sequence: Latin-1, then a stray byte
        {"\xED\xA0\x80", 0xFFFD, 3, true},      // a surrogate
        {"\xF4\x90\x80\x80", 0xFFFD, 4, true},  // beyond U+10FFFF
        {"\xE9t\xE9", U'\u00E9', 1, false},     // a lead byte without continuation: Latin-1
        {"\xE9", U'\u00E9', 1, false},          // the same at the end of the text
        {"\x80x", U'\u0080', 1, false},         // a stray continuation byte: its Latin-1 value
        {"\xF5\x80", U'\u00F5', 1, false},      // F5 to FF begin no sequence
        // the first and last character of each length, and around the surrogates
        {"\xC2\x80", U'\u0080', 2, false},
        {"\xDF\xBF", U'\u07FF', 2, false},
        {"\xE0\xA0\x80", U'\u0800', 3, false},
        {"\xE0\x9F\xBF", 0xFFFD, 3, true},  // over-long
        {"\xED\x9F\xBF", U'\uD7FF', 3, false},
        {"\xEE\x80\x80", U'\uE000', 3, false},
        {"\xEF\xBF\xBF", U'\uFFFF', 3, false},
        {"\xF0\x90\x80\x80", U'\U00010000', 4, false},
        {"\xF0\x8F\xBF\xBF", 0xFFFD, 4, true},  // over-long
        {"\xF3\xA0\x80\x81", U'\U000E0001', 4, false},
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4, false},
        {"\xC1\xBF", U'\u00C1', 1, false},  // C1 begins no sequence
    };
    for (const Case& c : cases) {
        const TextCharacter read = ReadCharacter(std::string_view(c.bytes), 0);
        EXPECT_EQ(read.codePoint, c.codePoint) << c.bytes;
        EXPECT_EQ(read.units, c.units) << c.bytes;
        EXPECT_EQ(read.broken, c.broken) << c.bytes;
    }
    // A text ends where it ends, whatever the bytes after it.
    const TextCharacter cut = ReadCharacter(std::string_view("\xC3\xA9", 1), 0);
    EXPECT_EQ(cut.codePoint, U'\u00C3');
    EXPECT_EQ(cut.units, 1u);
}

TEST(FoldPhrase, TrimsAndMakesOneSpaceOfEveryRun) {
    EXPECT_EQ(FoldPhrase(L"  Voc\u00EA \t foi\u00A0 banido  "), "voce foi banido");
    EXPECT_EQ(FoldPhrase(L" \t "), "");
    EXPECT_EQ(FoldPhrase(L"\uFEFFServidor"), "servidor");  // a byte-order mark is nothing
}

// Every character of the blocks folding handles (ASCII, Latin, Greek, Cyrillic,
// the marks, white space, typography, fullwidth forms), and the character on
// either side of each, against data/folding.tsv, which make_folding.py works
// out from Unicode's decompositions and case folding.
TEST(FoldCharacter, EveryCharacterOfTheHandledBlocksFoldsAsUnicodeSays) {
    std::ifstream file(VRQ_FOLDING_TSV);
    std::size_t characters = 0;
    for (std::string line; std::getline(file, line); ++characters) {
        std::istringstream fields(line);
        unsigned long codePoint = 0;
        fields >> std::hex >> codePoint;
        std::wstring expected;
        for (unsigned long folded = 0; fields >> folded;) {
            if (sizeof(wchar_t) == 2 && folded >= 0x10000) {  // UTF-16: a surrogate pair
                expected += static_cast<wchar_t>(0xD800 + ((folded - 0x10000) >> 10));
                folded = 0xDC00 + (folded & 0x3FF);
            }
            expected += static_cast<wchar_t>(folded);
        }
        char out[8];
        const std::size_t length = FoldCharacter(static_cast<char32_t>(codePoint), out);
        EXPECT_EQ(std::string(out, length), ToUtf8(expected)) << "U+" << line;
    }
    EXPECT_EQ(characters, 1895u);  // the whole file was read
}
