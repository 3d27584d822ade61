/*
 * Writes and reads the lines of the history file, and turns clock times into seconds since 1970
 * UTC. HistoryStampNow and HistoryDetail prepare the parts of an entry, FormatHistoryLine joins
 * them, and ParseHistoryLine accepts a line only if each field has the form the writer gives it.
 * Both directions share the name tables and CivilSeconds, so the two sides agree on names and
 * instants. Nothing is kept between calls.
 */
#include "base/history_line.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <vector>

#include "base/text.h"
#include "os/clock.h"

namespace {

// Indexed by the enum's value, so the order must be that of RunState. These texts are also what
// the parser accepts: after a renaming, lines already written with the old name are refused.
constexpr const wchar_t* kStateNames[] = {L"desligado", L"fechado",     L"aberto",  L"jogo",
                                          L"aguardando", L"recuperando", L"suspenso"};
constexpr const wchar_t* kEventNames[] = {L"restart", L"queda",   L"punicao",  L"falha",
                                          L"limite",  L"entrada", L"tentativa"};
// Checks the lengths only, against the last enumerator named here; a wrong order in a table goes
// unnoticed.
static_assert(std::size(kStateNames) == static_cast<std::size_t>(RunState::Suspended) + 1);
static_assert(std::size(kEventNames) == static_cast<std::size_t>(RunEvent::ReconnectAttempt) + 1);

constexpr wchar_t kStateKind[] = L"estado";
constexpr wchar_t kEventKind[] = L"evento";
constexpr int kLargestOffsetMinutes = 14 * 60;

// Seconds since 1970-01-01 of a calendar time read as UTC; nothing for a date
// that does not exist.
std::optional<std::int64_t> CivilSeconds(int y, int m, int d, int hour, int minute, int second) {
    using namespace std::chrono;
    // Comes before the chrono types are built, since month and day hold only small unsigned
    // values. It also catches the -1 that Digits returns for a non-digit.
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    const year_month_day date{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    // ok() refuses days the month does not have, such as 30 February. A leap second written as 60
    // is refused too.
    if (!date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    const std::int64_t days = sys_days(date).time_since_epoch().count();
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

std::optional<std::int64_t> CivilSeconds(const os::CivilTime& t) {
    return CivilSeconds(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::wstring FormatTime(const os::CivilTime& t, int offsetMinutes) {
    // The sign is printed on its own, so hours and minutes are taken from the magnitude: -210
    // becomes "-03:30".
    const int magnitude = std::abs(offsetMinutes);
    wchar_t buffer[40];
    std::swprintf(buffer, std::size(buffer), L"%04d-%02d-%02dT%02d:%02d:%02d%lc%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, static_cast<wint_t>(offsetMinutes < 0 ? L'-' : L'+'), magnitude / 60,
                  magnitude % 60);
    return buffer;
}

// The number written in the digits text[from, from + count); -1 when one is not a digit.
template <typename Text>
int Digits(Text text, std::size_t from, std::size_t count) {
    // Does not check the length: the caller makes sure that the text reaches from + count.
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return -1;
        value = value * 10 + (text[i] - L'0');
    }
    return value;
}

template <typename Names>
bool IsOneOf(const Names& names, const std::wstring& name) {
    for (const wchar_t* known : names)
        if (name == known) return true;
    return false;
}

// At most five fields: a line with more is not one of the file's anyway.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    // Empty fields are kept: "a\tb\t" gives three fields, the last one empty, and an empty line
    // gives one. The fifth field is enough for ParseHistoryLine to see that there are too many.
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (fields.size() < 5) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return fields;
}

// A template so that the file's bytes and the program's wide text go through the same checks.
template <typename Text>
std::optional<std::int64_t> ParseTime(Text t) {
    // The length is tested first, which makes each fixed position below valid to read.
    if (t.size() != 25 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
        (t[19] != '+' && t[19] != '-') || t[22] != ':')
        return std::nullopt;
    const int offsetHours = Digits(t, 20, 2);
    const int offsetMinutes = Digits(t, 23, 2);
    if (offsetHours < 0 || offsetMinutes < 0 || offsetMinutes > 59) return std::nullopt;
    // The sign covers the minutes as well: "-03:30" is -210, not -150.
    const int offset = (offsetHours * 60 + offsetMinutes) * (t[19] == '-' ? -1 : 1);
    if (std::abs(offset) > kLargestOffsetMinutes) return std::nullopt;
    const int year = Digits(t, 0, 4);
    const auto seconds =
        CivilSeconds(year, Digits(t, 5, 2), Digits(t, 8, 2), Digits(t, 11, 2), Digits(t, 14, 2), Digits(t, 17, 2));
    // The year is tested here because CivilSeconds has no lower limit for it; a year with a
    // non-digit arrives as -1 and fails here.
    if (!seconds || year < 1601) return std::nullopt;
    // Local time is UTC plus the offset, so the offset is taken away: 09:05:03 at -03:00 is
    // 12:05:03 UTC.
    return *seconds - std::int64_t{offset} * 60;
}

// As HistoryDetail leaves it: no control character, not too long.
bool IsWrittenDetail(std::string_view detail) {
    // An empty detail is refused because the writer leaves out the field together with its tab.
    if (detail.empty() || detail.size() > kHistoryDetailLength) return false;
    for (const char c : detail)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
    return true;
}

}  // namespace

const wchar_t* HistoryName(RunState state) { return kStateNames[static_cast<std::size_t>(state)]; }
const wchar_t* HistoryName(RunEvent event) { return kEventNames[static_cast<std::size_t>(event)]; }

HistoryStamp HistoryStampNow() {
    os::CivilTime local = os::LocalTime();
    const os::CivilTime utc = os::UtcTime();
    const auto localSeconds = CivilSeconds(local);
    const auto utcSeconds = CivilSeconds(utc);
    // With no usable UTC time the stamp falls back to the start of 1970, instant 0.
    if (!utcSeconds) return {FormatTime(os::CivilTime{1970, 1, 1}, 0), 0};
    // The two clocks are read one after the other: the minute absorbs the gap.
    int offset = localSeconds ? static_cast<int>(std::lround(static_cast<double>(*localSeconds - *utcSeconds) / 60.0))
                              : kLargestOffsetMinutes + 1;
    std::int64_t seconds = localSeconds.value_or(0);
    // An unusable local time was given an offset one minute over the limit, so it ends here too
    // and UTC is written with +00:00.
    if (std::abs(offset) > kLargestOffsetMinutes) {
        offset = 0;
        local = utc;
        seconds = *utcSeconds;
    }
    // Derived from the written time and not from the UTC clock, so parsing the text gives the same
    // instant. Local 09:00:00 against UTC 12:00:01 rounds to -180 minutes, and the instant is that
    // of 12:00:00 UTC.
    return {FormatTime(local, offset), seconds - std::int64_t{offset} * 60};
}

std::wstring HistoryDetail(std::wstring_view text) {
    std::wstring clean;
    for (wchar_t c : text) {
        // Skipped before the length test, so dropped characters do not use up the limit.
        if (static_cast<std::uint32_t>(c) < 32 || c == 127) continue;
        if (clean.size() == kHistoryDetailLength) break;
        clean += c;
    }
    // The round trip gives the entry in memory the same detail that reading the file back would
    // give.
    return FromLatin1(ToLatin1(clean));
}

// Cleans nothing itself: the detail must have been through HistoryDetail. A tab left in it would
// make a fifth field, and ParseHistoryLine would refuse the line.
std::string FormatHistoryLine(const HistoryEntry& entry) {
    std::wstring line = entry.time + L"\t" + (entry.isEvent ? kEventKind : kStateKind) + L"\t" + entry.name;
    if (!entry.detail.empty()) line += L"\t" + entry.detail;
    return ToLatin1(line) + "\r\n";
}

std::optional<std::int64_t> ParseHistoryTime(std::wstring_view time) { return ParseTime(time); }

std::optional<HistoryEntry> ParseHistoryLine(std::string_view line) {
    const std::vector<std::string_view> fields = SplitTabs(line);
    if (fields.size() < 3 || fields.size() > 4) return std::nullopt;
    const auto instant = ParseTime(fields[0]);
    if (!instant) return std::nullopt;
    const std::wstring kind = FromLatin1(fields[1]);
    const bool isEvent = kind == kEventKind;
    if (!isEvent && kind != kStateKind) return std::nullopt;
    std::wstring name = FromLatin1(fields[2]);
    // A name counts only within its own kind: "queda" is accepted after "evento" and refused after
    // "estado".
    if (!(isEvent ? IsOneOf(kEventNames, name) : IsOneOf(kStateNames, name))) return std::nullopt;
    if (fields.size() == 4 && !IsWrittenDetail(fields[3])) return std::nullopt;
    return HistoryEntry{FromLatin1(fields[0]), *instant, isEvent, std::move(name),
                        fields.size() == 4 ? FromLatin1(fields[3]) : std::wstring()};
}
