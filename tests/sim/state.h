// Shared state of the simulated machine, for the sim's own files only.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>

#include "sim.h"

namespace sim::detail {

struct FaultPlan {
    int callsLeft = 0;  // the call at which it fails (1 = the next)
    bool fromThenOn = false;
    bool triggered = false;
};

struct Machine {
    std::uint64_t tick = 1000;
    os::CivilTime localTime{2025, 3, 7, 9, 5, 3, 0};
    os::CivilTime utcTime{2025, 3, 7, 12, 5, 3, 0};
    std::wstring tempFolder;
    std::set<std::string> lockedFiles;
    std::map<std::wstring, std::wstring> environment;
    std::wstring executablePath;
    std::optional<std::wstring> roamingFolder;
    std::map<int, Control> controls;
    std::deque<os::BoxAnswer> answers;
    std::vector<ShownBox> shownBoxes;
    std::map<std::string, FaultPlan> faults;
    std::string user = "player";
};

Machine& State();
bool IsLocked(const std::wstring& path);

}  // namespace sim::detail
