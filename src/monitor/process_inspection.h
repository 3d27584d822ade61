// Recognising FiveM among the system's processes and windows. Nothing is cached:
// every call sees the process list of its own moment.
#pragma once

#include <string>

#include "os/window_list.h"

struct FiveMProcessScan {
    bool fivemFound = false;  // a launcher-type FiveM process
    bool gtaFound = false;    // the GTA game process of FiveM
};

FiveMProcessScan ScanFiveMProcesses();
// Once the game process has been seen in this run, only it counts as FiveM running.
bool IsFiveMRunning();
// An exact match of a lower-case image name, this program included.
bool IsProcessRunning(const std::wstring& lowerCaseImageName);
// "fivem.exe", or "fivem_" + at least one character + ".exe", after lower-casing.
bool IsFiveMImageName(const std::wstring& fileName);
// The first visible, non-minimised window of a FiveM process with a client area
// of at least 400 x 300; 0 when there is none.
os::WindowHandle FindFiveMWindow();

// The wide-character lower-case form used for image names.
std::wstring LowerCaseName(const std::wstring& name);
