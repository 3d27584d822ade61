#include <gtest/gtest.h>

#include "app/text.h"

TEST(TrimText, RemovesOnlySpacesTabsAndLineEndsAtBothEnds) {
    EXPECT_EQ(TrimText(L" \t\r\n a b \r\n\t "), L"a b");
    EXPECT_EQ(TrimText(L" \t\r\n"), L"");
    EXPECT_EQ(TrimText(L""), L"");
    EXPECT_EQ(TrimText(L"\x00A0x\v"), L"\x00A0x\v");  // other white space stays
}

TEST(Latin1, KeepsTheFirst256CharactersAndMarksTheRest) {
    EXPECT_EQ(ToLatin1(L"S\u00E3o Paulo \u00C1rea"), "S\xE3o Paulo \xC1rea");
    EXPECT_EQ(ToLatin1(L"a\u20ACb"), "a?b");
    EXPECT_EQ(ToLatin1(L"x\U0001F600y"), "x?y");  // a surrogate pair is one character
    EXPECT_EQ(FromLatin1("\xE3\xFF\x01"), L"\u00E3\u00FF\u0001");
}

TEST(Utf8, RoundTripsAndReplacesMalformedBytes) {
    const std::wstring text = L"Jo\u00E3o \u20AC \U0001F600";
    EXPECT_EQ(ToUtf8(text), "Jo\xC3\xA3o \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    EXPECT_EQ(FromUtf8("a\xC3"), L"a\xFFFD");    // cut short
    EXPECT_EQ(FromUtf8("\xC0\xAF"), L"\xFFFD");  // over-long form
    EXPECT_EQ(FromUtf8("\xFFz"), L"\xFFFDz");
}

TEST(SplitFileLines, EndsLinesAtLfAndDropsTheCrBeforeIt) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(SplitFileLines(""), Lines{});
    EXPECT_EQ(SplitFileLines("a\r\nb\nc"), (Lines{"a", "b", "c"}));
    EXPECT_EQ(SplitFileLines("a\r\n\r\n"), (Lines{"a", ""}));
    EXPECT_EQ(SplitFileLines("a\rb\r\n"), (Lines{"a\rb"}));  // a lone CR is not a line end
    EXPECT_EQ(SplitFileLines("\n"), (Lines{""}));
}
