// Time as the program sees it: millisecond tick counters and calendar clocks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace os {

// A calendar date and time of day, as the system clock reports it.
struct CivilTime {
    int year = 1601;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

// Milliseconds since the computer started; wraps after about 49.7 days.
std::uint32_t TickCount32();
// The same counter without the wrap.
std::uint64_t TickCount64();
// The computer's local date and time.
CivilTime LocalTime();
// Coordinated universal time.
CivilTime UtcTime();
// A UTC time in the dynamic time zone with exactly this key name, honouring its
// rules for that year; nothing when the zone is not listed or the conversion fails.
std::optional<CivilTime> ToNamedTimeZone(const CivilTime& utc, const std::wstring& zoneKeyName);

}  // namespace os
