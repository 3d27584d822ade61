// Simulated clock: the tick moves only when a test moves it.
#include <chrono>

#include "os/clock.h"
#include "state.h"

namespace {

os::CivilTime Later(const os::CivilTime& t, std::int64_t milliseconds) {
    using namespace std::chrono;
    const sys_days day = year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)},
                                        std::chrono::day{static_cast<unsigned>(t.day)}};
    const auto instant = day + hours{t.hour} + minutes{t.minute} + seconds{t.second} +
                         std::chrono::milliseconds{t.milliseconds + milliseconds};
    // Rounds towards the past even before 1970, so the remainder split below lies between zero and
    // 24 hours; plain truncation could leave it negative.
    const sys_days newDay = floor<days>(instant);
    const year_month_day date{newDay};
    const hh_mm_ss<std::chrono::milliseconds> time{floor<std::chrono::milliseconds>(instant - newDay)};
    return os::CivilTime{static_cast<int>(date.year()),
                         static_cast<int>(static_cast<unsigned>(date.month())),
                         static_cast<int>(static_cast<unsigned>(date.day())),
                         static_cast<int>(time.hours().count()),
                         static_cast<int>(time.minutes().count()),
                         static_cast<int>(time.seconds().count()),
                         static_cast<int>(time.subseconds().count())};
}

void MoveTick(std::uint64_t tick) {
    auto& state = sim::detail::State();
    // Until RunWallClockWithTick is called, the tick moves alone and both civil times stand still.
    if (state.wallClockRuns) {
        // Must be computed before state.tick is overwritten. The unsigned difference turns signed,
        // so going from 5000 back to 3000 gives -2000 and takes the civil times back too.
        const auto moved = static_cast<std::int64_t>(tick - state.tick);
        state.localTime = Later(state.localTime, moved);
        state.utcTime = Later(state.utcTime, moved);
    }
    state.tick = tick;
}

}  // namespace

namespace sim {

void SetTick(std::uint64_t tick) { MoveTick(tick); }
void AdvanceTick(std::uint32_t milliseconds) { MoveTick(detail::State().tick + milliseconds); }
void RunWallClockWithTick() { detail::State().wallClockRuns = true; }
void SetLocalTime(const os::CivilTime& time) { detail::State().localTime = time; }
void SetUtcTime(const os::CivilTime& time) { detail::State().utcTime = time; }
void AddTimeZone(const std::wstring& keyName, int offsetMinutes) { detail::State().timeZones[keyName] = offsetMinutes; }

}  // namespace sim

namespace os {

// Keeps the low 32 bits, so the value wraps: a tick of 4294967296 reads as 0 here while
// TickCount64 still gives it whole.
std::uint32_t TickCount32() { return static_cast<std::uint32_t>(sim::detail::State().tick); }
std::uint64_t TickCount64() { return sim::detail::State().tick; }
CivilTime LocalTime() { return sim::detail::State().localTime; }
CivilTime UtcTime() { return sim::detail::State().utcTime; }

std::optional<CivilTime> ToNamedTimeZone(const CivilTime& utc, const std::wstring& zoneKeyName) {
    using namespace std::chrono;
    // Asked before the lookup, so a call with an unknown zone also counts towards a planned
    // failure.
    if (sim::detail::ShouldFail(sim::Fault::ToNamedTimeZone)) return std::nullopt;
    const auto zone = sim::detail::State().timeZones.find(zoneKeyName);
    if (zone == sim::detail::State().timeZones.end()) return std::nullopt;
    const sys_days day = year_month_day{year{utc.year}, month{static_cast<unsigned>(utc.month)},
                                        std::chrono::day{static_cast<unsigned>(utc.day)}};
    // The minutes may leave the range 0 to 59: 01:30 with an offset of -180 adds -150 minutes to
    // 01:00, which is 22:30 on the day before.
    const auto instant = day + hours{utc.hour} + minutes{utc.minute + zone->second} + seconds{utc.second};
    const sys_days localDay = floor<days>(instant);
    const year_month_day date{localDay};
    const hh_mm_ss<seconds> time{floor<seconds>(instant - localDay)};
    return CivilTime{static_cast<int>(date.year()),
                     static_cast<int>(static_cast<unsigned>(date.month())),
                     static_cast<int>(static_cast<unsigned>(date.day())),
                     static_cast<int>(time.hours().count()),
                     static_cast<int>(time.minutes().count()),
                     static_cast<int>(time.seconds().count()),
                     utc.milliseconds};
}

}  // namespace os
