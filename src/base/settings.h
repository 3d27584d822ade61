// The settings table as data: one row per setting, in config.txt's order.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>

#include "base/control_ids.h"
#include "base/setting_table.h"

enum class SettingKind { Address, RestartTime, Check, Webhook };

struct Setting {
    ControlId control;
    SettingKind kind;
    const wchar_t* panelKey;  // nullptr: not in the panel
    const wchar_t* caption;   // a check box's text in the window
    bool checkedAtStart;
};

#define VRQ_SETTING_ROW(control, id, kind, key, caption, checked) \
    Setting{control, SettingKind::kind, key, caption, checked},
inline constexpr Setting kSettings[] = {VRQ_SETTINGS(VRQ_SETTING_ROW)};
#undef VRQ_SETTING_ROW

constexpr std::size_t CountSettings(SettingKind kind) {
    std::size_t count = 0;
    for (const Setting& s : kSettings) count += s.kind == kind ? 1 : 0;
    return count;
}

// The check boxes, in config.txt's order, which is also the panel's.
inline constexpr auto kCheckBoxes = [] {
    std::array<ControlId, CountSettings(SettingKind::Check)> boxes{};
    std::size_t at = 0;
    for (const Setting& s : kSettings)
        if (s.kind == SettingKind::Check) boxes[at++] = s.control;
    return boxes;
}();

// A control that is no setting stops the build: the read past the table is no constant.
consteval const Setting& SettingOf(ControlId control) {
    for (const Setting& s : kSettings)
        if (s.control == control) return s;
    return kSettings[std::size(kSettings)];
}
