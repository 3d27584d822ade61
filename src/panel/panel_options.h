// The five check boxes the panel reads and writes, in the panel's order: the
// options line of its form and the flags of its config object.
#pragma once

#include "base/control_ids.h"

inline constexpr ControlId kPanelOptionBoxes[] = {AutoReconnectBox, OpenDiscordBox, OpenSteamBox, NoRestartBox,
                                                  BrasiliaBox};
