// Windows: tick counters, the system clocks and the dynamic time-zone list.
#include "os/clock.h"

#include <windows.h>

namespace os {
namespace {

CivilTime FromSystemTime(const SYSTEMTIME& t) {
    return CivilTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

SYSTEMTIME ToSystemTime(const CivilTime& t) {
    SYSTEMTIME s{};
    s.wYear = static_cast<WORD>(t.year);
    s.wMonth = static_cast<WORD>(t.month);
    s.wDay = static_cast<WORD>(t.day);
    s.wHour = static_cast<WORD>(t.hour);
    s.wMinute = static_cast<WORD>(t.minute);
    s.wSecond = static_cast<WORD>(t.second);
    s.wMilliseconds = static_cast<WORD>(t.milliseconds);
    return s;
}

using ToZoneEx = BOOL(WINAPI*)(const DYNAMIC_TIME_ZONE_INFORMATION*, const SYSTEMTIME*, SYSTEMTIME*);

// Some systems (Wine among them) lack the Ex conversion; calling a missing
// import would end the program, so it is looked up instead.
ToZoneEx ResolveToZoneEx() {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<ToZoneEx>(
                        reinterpret_cast<void*>(GetProcAddress(kernel, "SystemTimeToTzSpecificLocalTimeEx")))
                  : nullptr;
}

bool ConvertWithZone(const DYNAMIC_TIME_ZONE_INFORMATION& zone, const SYSTEMTIME& utc, SYSTEMTIME& local) {
    static const ToZoneEx toZoneEx = ResolveToZoneEx();
    if (toZoneEx) return toZoneEx(&zone, &utc, &local) != FALSE;
    // The year's rules of the same dynamic zone give the same answer.
    TIME_ZONE_INFORMATION year{};
    if (!GetTimeZoneInformationForYear(utc.wYear, const_cast<DYNAMIC_TIME_ZONE_INFORMATION*>(&zone), &year))
        return false;
    return SystemTimeToTzSpecificLocalTime(&year, &utc, &local) != FALSE;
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

std::optional<CivilTime> ToNamedTimeZone(const CivilTime& utc, const std::wstring& zoneKeyName) {
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    for (DWORD index = 0;; ++index) {
        if (EnumDynamicTimeZoneInformation(index, &zone) != ERROR_SUCCESS) return std::nullopt;
        if (zoneKeyName == zone.TimeZoneKeyName) break;
    }
    const SYSTEMTIME universal = ToSystemTime(utc);
    SYSTEMTIME local{};
    if (!ConvertWithZone(zone, universal, local)) return std::nullopt;
    return FromSystemTime(local);
}

}  // namespace os
