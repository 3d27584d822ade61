// Loading crashes.tsv from the data folder and from beside the executable.
#include "base/player_file.h"
#include "detect/crash_rules.h"

void LoadCrashRules() {
    crashRules.clear();
    const PlayerFileCopies files = ReadPlayerFile(L"crashes.tsv", kCrashRulesFileCap);
    if (files.own) AddCrashRules(*files.own);
    if (files.beside) AddCrashRules(*files.beside);
}
