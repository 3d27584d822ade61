/*
 * Checks the conversion of UTC times to named Windows time zones, with each result turned into
 * text for comparison. The dates are chosen so that the two zones differ in whether summer time
 * applies.
 */
#include <gtest/gtest.h>

#include "os/clock.h"

namespace {

std::string Text(const std::optional<os::CivilTime>& t) {
    // A failed conversion becomes a word no date can equal, so the mismatch reads clearly.
    if (!t) return "none";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", t->year, t->month, t->day, t->hour, t->minute);
    return buffer;
}

}  // namespace

TEST(TimeZone, BrasiliaAndBerlinFollowTheirOwnDaylightRules) {
    struct Case {
        os::CivilTime utc;
        const wchar_t* zone;
        const char* local;
    };
    // Noon UTC is 09:00 in Brasilia in July 2024 (three hours behind) but 10:00 in November 2018
    // (two behind), so the rules must be those of the date's own year.
    const Case cases[] = {
        // July: Berlin keeps summer time, Brasilia has none.
        {{2024, 7, 10, 12, 0, 0, 0}, L"E. South America Standard Time", "2024-07-10 09:00"},
        {{2024, 7, 10, 12, 0, 0, 0}, L"W. Europe Standard Time", "2024-07-10 14:00"},
        // November 2018: Brasilia kept summer time (from 4 November), Berlin did not.
        {{2018, 11, 10, 12, 0, 0, 0}, L"E. South America Standard Time", "2018-11-10 10:00"},
        {{2018, 11, 10, 12, 0, 0, 0}, L"W. Europe Standard Time", "2018-11-10 13:00"},
        // Across midnight and the year.
        {{2024, 1, 1, 2, 30, 0, 0}, L"E. South America Standard Time", "2023-12-31 23:30"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(os::ToNamedTimeZone(c.utc, c.zone)), c.local);
}

TEST(TimeZone, AZoneThatIsNotListedGivesNothing) {
    EXPECT_EQ(os::ToNamedTimeZone({2024, 7, 10, 12, 0, 0, 0}, L"Nowhere Standard Time"), std::nullopt);
    // The start of a real zone name; a partial match must not count.
    EXPECT_EQ(os::ToNamedTimeZone({2024, 7, 10, 12, 0, 0, 0}, L"E. South America Standard"), std::nullopt);
}
