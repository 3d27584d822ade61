// One line of historico.tsv, the player's history of monitoring: the time in
// local time with its UTC offset, "estado" or "evento", a fixed name and an
// optional detail, separated by tabs; ISO-8859-1, CR LF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the player cares about, one at a time; see run_history.h.
enum class RunState {
    MonitoringOff,
    FiveMClosed,
    FiveMOpen,
    GameRunning,
    WaitingForCity,
    Recovering,
    Suspended,
};

// What explains a change of state.
enum class RunEvent {
    RestartConfirmed,
    NetworkDrop,
    Punishment,
    CrashFamily,
    LimitReached,
    JoinAfterWait,
    ReconnectAttempt,
};

// The names the file and the panel use: "desligado", "fechado", ... and
// "restart", "queda", ...
const wchar_t* HistoryName(RunState state);
const wchar_t* HistoryName(RunEvent event);

struct HistoryEntry {
    std::wstring time;          // "2025-03-07T09:05:03-03:00"
    std::int64_t instant = 0;   // the same moment, in seconds since 1970-01-01 UTC
    bool isEvent = false;       // "evento", otherwise "estado"
    std::wstring name;          // one of HistoryName's
    std::wstring detail;        // a reason or a label, possibly empty
};

// The computer's clock now, read as local time with the offset to UTC rounded
// to the minute (an offset beyond 14 hours is taken as UTC itself).
struct HistoryStamp {
    std::wstring time;
    std::int64_t instant = 0;
};
HistoryStamp HistoryStampNow();

// A detail as the file can hold it: control characters dropped, at most
// kHistoryDetailLength characters, and only what ISO-8859-1 holds ("?" else).
constexpr std::size_t kHistoryDetailLength = 48;
std::wstring HistoryDetail(std::wstring_view text);

// The line with its CR LF, in ISO-8859-1; the detail field only when there is one.
std::string FormatHistoryLine(const HistoryEntry& entry);
// A line without its line end; nothing for a line that is not one of the file's
// (a torn line, another program's text, a name this version does not know).
std::optional<HistoryEntry> ParseHistoryLine(std::string_view line);
// The instant of a time written as FormatHistoryLine writes it; nothing otherwise.
std::optional<std::int64_t> ParseHistoryTime(std::wstring_view time);
