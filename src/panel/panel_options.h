// The check boxes the panel reads and writes, in the settings table's order:
// the options line of its form and the flags of its config object.
#pragma once

#include <array>
#include <cstddef>

#include "base/settings.h"

constexpr std::size_t CountPanelOptions() {
    std::size_t count = 0;
    for (const Setting& s : kSettings) count += s.kind == SettingKind::Check && s.panelKey != nullptr ? 1 : 0;
    return count;
}

inline constexpr auto kPanelOptionBoxes = [] {
    std::array<ControlId, CountPanelOptions()> boxes{};
    std::size_t at = 0;
    for (const Setting& s : kSettings)
        if (s.kind == SettingKind::Check && s.panelKey != nullptr) boxes[at++] = s.control;
    return boxes;
}();
