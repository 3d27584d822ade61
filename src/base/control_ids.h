// Command ids of the main window's controls; the labels have none. The
// settings' controls take theirs from the settings table.
#pragma once

#include "base/setting_table.h"

#define VRQ_SETTING_ID(control, id, ...) control = id,

enum ControlId : int {
    SaveButton = 100,
    StartStopButton = 101,
    LogBox = 113,
    UpdateButton = 118,
    SelfTestButton = 120,
    CollapseButton = 121,
    ClearButton = 122,
    VRQ_SETTINGS(VRQ_SETTING_ID)
};

#undef VRQ_SETTING_ID
