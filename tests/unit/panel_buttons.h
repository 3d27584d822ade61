// The buttons the web panel's commands reached, in order, each then run as the
// main window runs a click (or by the test's own handler, or not at all).
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "app/window_commands.h"
#include "panel/panel_bridge.h"

inline std::vector<int>& PressedButtons() {
    static std::vector<int> pressed;
    return pressed;
}

inline void RecordPanelButtons(std::function<void(int)> then = RunButtonCommand) {
    PressedButtons().clear();
    SetPanelButtonRunner([then = std::move(then)](int id) {
        PressedButtons().push_back(id);
        if (then) then(id);
    });
}
