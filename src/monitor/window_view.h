// The top-level windows as the current look (shared_look.h) sees them: one
// enumeration per look, and only FiveM's windows asked anything more than
// their owner. Callers hold a SharedLook around their questions.
//
// A window's owner never changes while the window lives, and a handle passes to
// another window only once its window is gone, coming back only after the
// system's reuse counter for it has gone round. So what one enumeration learnt
// of a window is kept for the next while the handle is listed by every
// enumeration, each within a second of the one before; a handle missing from an
// enumeration, or listed after a longer gap, is asked again. A window of
// another program is not asked again. A window of FiveM's is asked whether it
// is shown, and once shown, for its owner again: the answer "FiveM's" is always
// the look's own, so a handle or a process id that has passed to another
// program is never taken for FiveM.
#pragma once

#include <vector>

#include "os/window_list.h"

struct ShownWindow {
    os::WindowHandle handle;
    bool iconic;  // minimised
};

// The shown top-level windows owned by a process of the FiveM family other than
// this program (by the file name of its image path), in the system's
// enumeration order.
const std::vector<ShownWindow>& ShownFiveMWindows();
