// The processes as the current look (shared_look.h) sees them. While monitoring
// is on, FiveM's launcher and game are held open once found and "does it still
// run" is answered from those handles; a snapshot is taken only when something
// must be discovered. The answers are always those a snapshot taken now would
// give. Callers hold a SharedLook around their questions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "monitor/fivem_family.h"

struct ViewedProcess {
    std::uint32_t processId = 0;
    std::wstring lowerName;  // the image name, lower-cased once per snapshot
    FiveMRole role = FiveMRole::None;
};

// A launcher-type FiveM process runs, a FiveM game process runs, either does
// (this program's own process never counts).
bool ViewSeesLauncher();
bool ViewSeesGame();
bool ViewSeesLauncherOrGame();
// The look's process snapshot, taken now when the look has none yet, in
// snapshot order; empty when it cannot be taken.
const std::vector<ViewedProcess>& ViewedProcesses();
// The process with this id is FiveM's launcher or game as held by the view, and
// still runs (so the id names it and no other process).
bool IsHeldFiveMProcess(std::uint32_t processId);
