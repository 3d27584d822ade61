// The settings the panel reads and writes, in the settings table's order: the
// text fields are the first lines of its form, the check boxes its options
// line; both are keys of its config object.
#pragma once

#include <array>
#include <cstddef>

#include "base/settings.h"

// The webhook is written through the form but never read back, so it has a
// line of its own and no key.
constexpr bool IsPanelTextField(const Setting& s) {
    return s.panelKey != nullptr && (s.kind == SettingKind::Address || s.kind == SettingKind::RestartTime);
}

constexpr bool IsPanelOptionBox(const Setting& s) { return s.panelKey != nullptr && s.kind == SettingKind::Check; }

constexpr std::size_t CountPanelSettings(bool (*belongs)(const Setting&)) {
    std::size_t count = 0;
    for (const Setting& s : kSettings) count += belongs(s) ? 1 : 0;
    return count;
}

inline constexpr auto kPanelTextFields = [] {
    std::array<Setting, CountPanelSettings(IsPanelTextField)> fields{};
    std::size_t at = 0;
    for (const Setting& s : kSettings)
        if (IsPanelTextField(s)) fields[at++] = s;
    return fields;
}();

inline constexpr auto kPanelOptionBoxes = [] {
    std::array<ControlId, CountPanelSettings(IsPanelOptionBox)> boxes{};
    std::size_t at = 0;
    for (const Setting& s : kSettings)
        if (IsPanelOptionBox(s)) boxes[at++] = s.control;
    return boxes;
}();
