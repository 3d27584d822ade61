// Windows: tick counters and the system clocks.
#include "os/clock.h"

#include <windows.h>

namespace os {
namespace {

CivilTime FromSystemTime(const SYSTEMTIME& t) {
    return CivilTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

}  // namespace

std::uint32_t TickCount32() { return GetTickCount(); }

std::uint64_t TickCount64() { return GetTickCount64(); }

CivilTime LocalTime() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return FromSystemTime(t);
}

CivilTime UtcTime() {
    SYSTEMTIME t;
    GetSystemTime(&t);
    return FromSystemTime(t);
}

}  // namespace os
