// A join that failed: a connection error that FiveM logs while VRQ's own connect
// request is in its load window.
#pragma once

#include <cstdint>

// The request is over: its load window closes, and a controlled recovery ends
// the client left at its menu, so that the next attempt, which first waits for
// the city, can join. The recovery keeps its limits.
void EndFailedJoin(std::uint32_t now);
