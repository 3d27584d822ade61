// What the log watcher does with one block of new log bytes, decided from the
// catalogue alone; the watcher adds the conditions of the moment (the load
// window, a request already waiting, a recent recovery).
#pragma once

#include <string_view>

#include "detect/reason_catalogue.h"

enum class LogBlockAction {
    Nothing,
    SuspendForPlatformLicence,  // handled alone: no crash-rule reports for the block
    SuspendForPunishment,
    SuspendUnlessLoading,  // an unexplained disconnection, ignored while the game loads
    RequestRecovery,       // a confirmed restart or a connection error
};

struct LogBlockVerdict {
    ReasonClass reason;
    LogBlockAction action;
};

// The block as read: its letters are folded on the way.
LogBlockVerdict JudgeLogBlock(std::string_view block);
