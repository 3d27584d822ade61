// The player's history of monitoring, kept in DataDir\historico.tsv: one line
// per change of the state the player cares about and one per event that
// explains a change. The engine reports here and nowhere else; where the lines
// go (the file, the panel's strip) is this module's business.
//
// The file is only appended to, a whole line at a time, flushed; a line that
// could not be written waits in memory and goes out before the next one, and
// the activity log says once that writing failed. It keeps about 30 days: older
// lines are dropped by writing the kept lines beside it and putting that file
// in its place in one step, so a failure leaves the old file as it was.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/history_line.h"

// A state equal to the last one noted (same reason included) writes nothing.
void NoteRunState(RunState state, std::wstring_view reason = {});
void NoteRunEvent(RunEvent event, std::wstring_view detail = {});

// At start-up: reads what the file holds of the last day (a torn last line and
// unreadable lines are skipped), drops what is older than 30 days, and, when
// the last state it holds is not "desligado", notes that VRQ was not monitoring.
void OpenRunHistory();
// At exit: monitoring ends with the program.
void CloseRunHistory();

// The entries of the last 24 hours before now, in order, preceded by the last
// state noted before them, if any (the state in force when the day began).
std::vector<HistoryEntry> RecentRunHistory(std::int64_t now);

// Forgets everything kept in memory, as at the program's start (for tests).
void ForgetRunHistory();
