// Reading FiveM's verdicts from its windows: disconnection screens, ban and kick
// messages, error and crash dialogs. Acts on the most serious finding of a pass.
#pragma once

#include <string>

#include "os/window_list.h"

struct WindowDiagnosis {
    bool punishment = false;
    bool platformLicence = false;
    bool disconnectWithoutReason = false;
    bool serverRestart = false;
    bool failure = false;
    std::wstring failureLabel;
};

void DiagnoseFiveMWindows();
// The title, then " " + the text of every non-empty "Static" or "Button"
// descendant while the collected text is shorter than 8192 characters.
std::wstring WindowText(os::WindowHandle window);
