// Reconnection attempts: at most 3 per monitoring run, each preparing Discord
// and Steam (10 s at most), then the connect request and the 120 s wait for
// the FiveM process.
#pragma once

#include <cstdint>

constexpr std::uint32_t kAttemptLimit = 3;

void StartReconnectAttempt();
void WaitForDependencies();
void WaitForFiveMLaunch();
