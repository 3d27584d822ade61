// The activity log: one timestamped line per event, in vrq.log and in LogBox.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "os/clock.h"

// "[YYYY-MM-DD HH:MM:SS] ", 22 characters.
std::wstring FormatLogPrefix(const os::CivilTime& time);

// Appends one entry to both sinks; a file that cannot be written is skipped
// silently and tried again at the next entry.
void LogActivity(const std::wstring& message);

// The cause of a failed system call as the program's lines give it: "Win32: "
// and the error code in decimal, then the system's own text in parentheses
// when it has one.
std::wstring SystemErrorCause(std::uint32_t error);

// Command 122: empties both sinks after the player confirms.
void ClearActivityLog();

// How many characters to cut from the start of the box text, at line ends,
// so that an entry of entryLength fits into capacity (everything when it cannot fit).
std::size_t LogBoxHeadToDrop(const std::wstring& boxText, std::size_t entryLength, std::size_t capacity);
