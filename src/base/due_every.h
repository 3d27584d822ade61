// A gate for work that runs at most every so many milliseconds on the 32-bit
// tick counter, which wraps after about 49.7 days.
#pragma once

#include <cstdint>

// True when at least intervalMs have passed from lastTick to now, counted
// across the counter's wrap; lastTick then becomes now. False leaves it as it is.
bool ClaimIfDue(std::uint32_t& lastTick, std::uint32_t now, std::uint32_t intervalMs);
