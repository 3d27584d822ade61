// The follower of FiveM's own client log: every 2.5 s it reads only what was
// appended since it began following, reports matching crash rules and acts on
// what the catalogue makes of the new lines. It never writes, renames or locks
// the file, and no log content leaves the machine.
#pragma once

#include <string>

void LogWatcherTick();
// Full path of the newest FiveM client log under LOCALAPPDATA; empty when none.
std::wstring FindNewestFiveMLog();
// Forgets which crash-rule patterns were reported and when: the state of a
// process that has just started (the list outlives monitoring runs).
void ForgetReportedRulePatterns();
