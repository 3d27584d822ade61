// Recognising FiveM among the system's processes and windows. Every operation
// answers from the current look (shared_look.h): within a monitor tick all of
// them share one view of the processes and one of the windows; outside a tick
// each call looks afresh.
#pragma once

#include <string>

#include "os/window_list.h"

struct FiveMProcessScan {
    bool fivemFound = false;  // a launcher-type FiveM process
    bool gtaFound = false;    // the GTA game process of FiveM
};

FiveMProcessScan ScanFiveMProcesses();
// The single flags of a scan, and either of them; each asks only what it needs.
bool IsFiveMGameRunning();
bool IsFiveMLauncherRunning();
bool IsAnyFiveMProcessRunning();
// Once the game process has been seen in this run, only it counts as FiveM running.
bool IsFiveMRunning();
// An exact match of a lower-case image name, this program included.
bool IsProcessRunning(const std::wstring& lowerCaseImageName);
// The first visible, non-minimised window of a FiveM process with a client area
// of at least the size worth reading (400 x 300); kNoWindow when there is none.
os::WindowHandle FindFiveMWindow();
