// The top-level windows as the current look (shared_look.h) sees them: one
// enumeration per look, and whether a FiveM process owns a window asked at most
// once per owner and look. Callers hold a SharedLook around their questions.
#pragma once

#include <cstddef>
#include <vector>

#include "os/window_list.h"

// Every top-level window, in the system's enumeration order.
const std::vector<os::TopWindow>& ViewedWindows();
// The owner of ViewedWindows()[index] is a process of the FiveM family other
// than this program, by the file name of its image path.
bool IsOwnedByFiveM(std::size_t index);
