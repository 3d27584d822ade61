/*
 * Checks the classification and lower-casing of wide characters on ASCII and on characters of
 * other scripts. U+3000, the ideographic space, must count as a space and not as a letter or
 * digit.
 */
#include "os/char_class.h"

#include <gtest/gtest.h>

TEST(CharClass, JudgesUnicodeLettersDigitsAndSpaces) {
    for (wchar_t c : {L'a', L'Z', L'7', L'\u00E3', L'\u00C7', L'\u0645', L'\u0663', L'\u4E2D'})
        EXPECT_TRUE(os::IsLetterOrDigit(c)) << static_cast<int>(c);
    for (wchar_t c : {L'/', L' ', L'-', L':', L'"', L'%', L'\u3000'})
        EXPECT_FALSE(os::IsLetterOrDigit(c)) << static_cast<int>(c);
    for (wchar_t c : {L' ', L'\t', L'\n', L'\u3000'})
        EXPECT_TRUE(os::IsWideSpace(c)) << static_cast<int>(c);
    EXPECT_FALSE(os::IsWideSpace(L'c'));
    EXPECT_EQ(os::ToLowerWide(L'C'), L'c');
    EXPECT_EQ(os::ToLowerWide(L'\u00C1'), L'\u00E1');
}
