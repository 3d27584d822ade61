// Suspension: automatic reconnection stops until the player starts monitoring
// again; watching and logging go on.
#pragma once

#include <string>

// The first call logs the reason with the passive-monitoring sentence; later
// calls change nothing.
void SuspendReconnect(const std::wstring& reason);
// A ban, a kick or the platform's licence restriction.
void SuspendForPunishment(bool platformLicence);
