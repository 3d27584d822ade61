// Windows only: what the panel host handed on, recorded by test doubles linked
// in place of the panel commands and of the real message boxes.
#pragma once

#include <string>
#include <vector>

#include "os/dialogs.h"
#include "os/window_list.h"

struct PanelCommandCall {
    os::WindowHandle window;
    std::wstring text;
    // The WebView2 stand-in was inside its WebMessageReceived callback: it had
    // recorded more page messages than handled ones.
    bool insideCallback;
};

std::vector<PanelCommandCall>& PanelCommandCalls();
struct ShownBox {
    std::wstring text;
    std::wstring caption;
    os::BoxStyle style;
};

// The message boxes shown, in order; each answered at once.
std::vector<ShownBox>& ShownBoxes();
