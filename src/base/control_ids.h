// Command ids of the main window's controls; the labels have none.
#pragma once

enum ControlId : int {
    SaveButton = 100,
    StartStopButton = 101,
    ServerEdit = 110,
    Restart1Edit = 111,
    Restart2Edit = 112,
    LogBox = 113,
    AutoReconnectBox = 114,
    OpenDiscordBox = 115,
    OpenSteamBox = 116,
    NoRestartBox = 117,
    UpdateButton = 118,
    WebhookEdit = 119,
    SelfTestButton = 120,
    CollapseButton = 121,
    ClearButton = 122,
    BrasiliaBox = 123,
};
