// Simulated clock: the tick moves only when a test moves it.
#include "os/clock.h"
#include "state.h"

namespace sim {

void SetTick(std::uint64_t tick) { detail::State().tick = tick; }
void AdvanceTick(std::uint32_t milliseconds) { detail::State().tick += milliseconds; }
void SetLocalTime(const os::CivilTime& time) { detail::State().localTime = time; }
void SetUtcTime(const os::CivilTime& time) { detail::State().utcTime = time; }

}  // namespace sim

namespace os {

std::uint32_t TickCount32() { return static_cast<std::uint32_t>(sim::detail::State().tick); }
std::uint64_t TickCount64() { return sim::detail::State().tick; }
CivilTime LocalTime() { return sim::detail::State().localTime; }
CivilTime UtcTime() { return sim::detail::State().utcTime; }

}  // namespace os
