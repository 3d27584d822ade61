// The player's daily server-restart times: reaching one while FiveM runs is
// logged once per minute; nothing is closed or forced.
#pragma once

#include <cstdint>

#include "os/clock.h"

void CheckRestartSchedule();
// One number per calendar minute of a clock.
std::int64_t CalendarMinute(const os::CivilTime& time);
