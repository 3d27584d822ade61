// Which image names belong to FiveM's family, and the part each plays: rules
// on names alone, which the process and window views and the inspection of
// FiveM all stand on.
#pragma once

#include <string_view>

// What an image name makes of a process: not FiveM's, its launcher, its game
// process, or another process of the family that counts for neither.
enum class FiveMRole : unsigned char { None, Launcher, Game, Auxiliary };
FiveMRole FiveMRoleOf(std::wstring_view lowerCaseName);

// "fivem.exe", or "fivem_" + at least one character + ".exe", after lower-casing.
bool IsFiveMImageName(std::wstring_view fileName);
