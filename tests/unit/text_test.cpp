#include <gtest/gtest.h>

#include "base/text.h"

TEST(TrimText, RemovesOnlySpacesTabsAndLineEndsAtBothEnds) {
    EXPECT_EQ(TrimText(L" \t\r\n a b \r\n\t "), L"a b");
    EXPECT_EQ(TrimText(L" \t\r\n"), L"");
    EXPECT_EQ(TrimText(L""), L"");
    EXPECT_EQ(TrimText(L"\x00A0x\v"), L"\x00A0x\v");  // other white space stays
}

TEST(FoldAsciiLower, LowersExactlyTheLettersAToZ) {
    EXPECT_EQ(FoldAsciiLower(std::string_view("@AZ[`az{\xC1")), "@az[`az{\xC1");
    EXPECT_EQ(FoldAsciiLower(std::wstring_view(L"@AZ[`az{\u00C1")), L"@az[`az{\u00C1");
}

// Letters beyond A to Z follow the platform's case table (its own test holds
// that); here, that every character is lowered and nothing else changes.
TEST(LowerCaseText, LowersEveryCharacterAndKeepsTheRest) {
    EXPECT_EQ(LowerCaseText(L"FiveM_b2699_GTAProcess.EXE"), L"fivem_b2699_gtaprocess.exe");
    EXPECT_EQ(LowerCaseText(L"AZ@[`{ 7_-.\u00E3"), L"az@[`{ 7_-.\u00E3");
    EXPECT_EQ(LowerCaseText(L""), L"");
}

TEST(StartsWithLowerCase, ComparesTheLoweredTextWithALowerCasePrefix) {
    struct Case {
        std::wstring_view text;
        std::wstring_view lowerPrefix;
        bool starts;
    };
    const Case cases[] = {
        {L"FIVEM://Connect/cfx.re", L"fivem://connect/", true},
        {L"fivem://connect", L"fivem://connect/", false},  // shorter than the prefix
        {L"fivem://connecT/", L"fivem://connect/", true},  // the last character counts too
        {L"fivem:/connect//", L"fivem://connect/", false},
        {L"connect", L"connect", true},
        {L"Connect", L"Connect", false},  // a capital in the prefix matches nothing
        {L"x", L"", true},
        {L"", L"", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartsWithLowerCase(c.text, c.lowerPrefix), c.starts) << std::wstring(c.text);
}

TEST(Latin1, KeepsTheFirst256CharactersAndMarksTheRest) {
    EXPECT_EQ(ToLatin1(L"\u00FF\u0100"), "\xFF?");
    EXPECT_EQ(ToLatin1(L"S\u00E3o Paulo \u00C1rea"), "S\xE3o Paulo \xC1rea");
    EXPECT_EQ(ToLatin1(L"a\u20ACb"), "a?b");
    EXPECT_EQ(ToLatin1(L"x\U0001F600y"), "x?y");  // a surrogate pair is one character
    EXPECT_EQ(FromLatin1("\xE3\xFF\x01"), L"\u00E3\u00FF\u0001");
}

// Two 16-bit units make one character only where wide characters have 16 bits.
TEST(Utf8, ASurrogatePairIsOneCharacterOnlyInUtf16) {
    const std::wstring pair{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
    const bool utf16 = sizeof(wchar_t) == 2;
    EXPECT_EQ(ToUtf8(pair), utf16 ? "\xF0\x9F\x98\x80" : "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(ToLatin1(pair), utf16 ? "?" : "??");
    EXPECT_EQ(ToUtf8(pair.substr(1) + pair.substr(0, 1)), "\xEF\xBF\xBD\xEF\xBF\xBD");  // the wrong order
}

TEST(Utf8, RoundTripsAndReplacesMalformedBytes) {
    const std::wstring text = L"Jo\u00E3o \u20AC \U0001F600";
    EXPECT_EQ(ToUtf8(text), "Jo\xC3\xA3o \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    EXPECT_EQ(FromUtf8("a\xC3"), L"a\xFFFD");    // cut short
    EXPECT_EQ(FromUtf8("\xE0\x80\xAF"), L"\xFFFD");  // over-long form
    EXPECT_EQ(FromUtf8("\xFFz"), L"\xFFFDz");
}

// Each encoded length on both sides of its limit, and what is no character.
TEST(Utf8, EncodesEveryLengthUpToItsLimit) {
    struct Case {
        std::wstring text;
        std::string utf8;
    };
    const Case cases[] = {
        {L"\u007F", "\x7F"},
        {L"\u0080", "\xC2\x80"},
        {L"\u07FF", "\xDF\xBF"},
        {L"\u0800", "\xE0\xA0\x80"},
        {L"\uD7FF", "\xED\x9F\xBF"},
        {L"\uE000", "\xEE\x80\x80"},
        {L"\uFFFD", "\xEF\xBF\xBD"},
        {L"\uFFFF", "\xEF\xBF\xBF"},
        {L"\U00010000", "\xF0\x90\x80\x80"},
        {L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {std::wstring(1, static_cast<wchar_t>(0xD800)), "\xEF\xBF\xBD"},  // a lone surrogate
        {std::wstring(1, static_cast<wchar_t>(0xDFFF)), "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToUtf8(c.text), c.utf8) << static_cast<std::uint32_t>(c.text[0]);
        if (c.utf8 != "\xEF\xBF\xBD" || c.text == L"\uFFFD") {
            EXPECT_EQ(FromUtf8(c.utf8), c.text);
        }
    }
    // A low half after no high one is as lone as one at the start.
    EXPECT_EQ(ToUtf8(std::wstring{L'a', static_cast<wchar_t>(0xDC00)}), "a\xEF\xBF\xBD");
    if constexpr (sizeof(wchar_t) == 4) {  // only a 32-bit character can be beyond the last one
        EXPECT_EQ(ToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
    }
    EXPECT_EQ(FromUtf8("\xF4\x90\x80\x80"), L"\xFFFD");  // beyond U+10FFFF
    EXPECT_EQ(FromUtf8("\xED\xA0\x80"), L"\xFFFD");      // an encoded surrogate
}

// Every broken sequence is one U+FFFD, and so is every byte that begins none;
// decoding goes on at the first byte not used.
TEST(Utf8, EachMalformedSequenceBecomesOneReplacement) {
    struct Case {
        std::string utf8;
        std::wstring text;
    };
    const std::wstring bad(1, L'\xFFFD');
    const Case cases[] = {
        {std::string(1, '\0'), std::wstring(1, L'\0')},  // a NUL byte is a character
        {"\x80", bad},                                   // a continuation byte alone
        {"\xC1\xBF", bad + bad},                         // C0 and C1 begin nothing: U+007F in two bytes is two
        {"\xF5\x80\x80\x80", bad + bad + bad + bad},     // nor do F5 to FF
        {"\xE0\x9F\xBF", bad},                           // U+07FF in three
        {"\xF0\x8F\xBF\xBF", bad},                       // U+FFFF in four
        {"\xED\xBF\xBF", bad},                           // the last surrogate
        {"\xF8\x88\x80\x80", bad + bad + bad + bad},     // no five-byte forms: each byte alone
        {"\xC3z", bad + L"z"},                           // cut short, then the next character
        {"\xF1\x80\x80\x80", L"\U00040000"},             // a lead byte of every kind
    };
    for (const Case& c : cases) {
        std::string shown;
        for (unsigned char b : c.utf8)
            shown += std::to_string(b) + " ";
        EXPECT_EQ(FromUtf8(c.utf8), c.text) << shown;
    }
}

TEST(IsUtf8, TellsWellFormedBytesFromMalformedOnes) {
    struct Case {
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"", true},
        {"plain ascii", true},
        {"Jo\xC3\xA3o \xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {"a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD",
         true},  // U+FFFD written out is no malformed sequence
        {"\xEF\xBF\xBD\xEF\xBF\xBD", true},
        {"Jo\xE3o", false},  // ISO-8859-1
        {"a\xEF\xBF\xBD\xC3", false},
        {"\xC0\xAF", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << c.bytes;
}

TEST(TextFileLines, EndsLinesAtLfAndDropsTheCrBeforeIt) {
    using Lines = std::vector<std::string_view>;
    const auto lines = [](std::string_view bytes) {
        const TextFileLines read(bytes);
        return Lines(read.begin(), read.end());
    };
    EXPECT_EQ(lines(""), Lines{});
    EXPECT_EQ(lines("a\r\nb\nc"), (Lines{"a", "b", "c"}));
    EXPECT_EQ(lines("a\r\n\r\n"), (Lines{"a", ""}));
    EXPECT_EQ(lines("a\rb\r\n"), (Lines{"a\rb"}));  // a lone CR is not a line end
    EXPECT_EQ(lines("\n"), (Lines{""}));
    EXPECT_EQ(lines("\n\n\n"), (Lines{"", "", ""}));
    EXPECT_EQ(lines("fim\r"), (Lines{"fim\r"}));  // the CR of a last line without LF stays
}

TEST(TextFileLines, TheLinesAreViewsIntoTheBytes) {
    const std::string bytes = "um\r\ndois\n";
    std::vector<const char*> starts;
    for (std::string_view line : TextFileLines(bytes))
        starts.push_back(line.data());
    EXPECT_EQ(starts, (std::vector<const char*>{bytes.data(), bytes.data() + 4}));
}
