#include "base/due_every.h"

#include <gtest/gtest.h>

#include <cstdint>

// The distance from the last run to now decides, wherever the counter wrapped.
TEST(ClaimIfDue, CountsTheIntervalAcrossTheCountersWrap) {
    constexpr std::uint32_t kTop = 0xFFFFFFFFu;
    struct Case {
        std::uint32_t lastTick;
        std::uint32_t now;
        std::uint32_t intervalMs;
        bool due;
    };
    const Case cases[] = {
        {1000, 3499, 2500, false},        // one millisecond short
        {1000, 3500, 2500, true},         // exactly the interval
        {1000, 1000, 2500, false},        // the same tick
        {kTop - 999, 1499, 2500, false},  // wrapped, 2499 ms later
        {kTop - 999, 1500, 2500, true},   // wrapped, 2500 ms later
        {kTop, 0, 1, true},               // the wrap itself is one millisecond
        {kTop, kTop, 1, false},
        {0, 4999, 5000, false},    // a fresh gate right after the computer started
        {0, kTop, 5000, true},     // far past: the counter's whole span
        {3500, 1000, 2500, true},  // now before lastTick: the counter went round
        {7, 7, 0, true},           // no interval: always due
    };
    for (const Case& c : cases) {
        std::uint32_t lastTick = c.lastTick;
        EXPECT_EQ(ClaimIfDue(lastTick, c.now, c.intervalMs), c.due) << c.lastTick << " -> " << c.now;
        EXPECT_EQ(lastTick, c.due ? c.now : c.lastTick) << c.lastTick << " -> " << c.now;
    }
}

TEST(ClaimIfDue, ARunStartsTheNextIntervalFromItsOwnTick) {
    constexpr std::uint32_t kTop = 0xFFFFFFFFu;
    std::uint32_t lastTick = kTop - 4095;
    EXPECT_TRUE(ClaimIfDue(lastTick, kTop - 255, 3000));  // 3840 ms after the last run
    EXPECT_FALSE(ClaimIfDue(lastTick, 2560, 3000));       // 2816 ms after this run, across the wrap
    EXPECT_EQ(lastTick, kTop - 255);
    EXPECT_TRUE(ClaimIfDue(lastTick, 2744, 3000));  // exactly 3000 ms after it
    EXPECT_EQ(lastTick, 2744u);
}
