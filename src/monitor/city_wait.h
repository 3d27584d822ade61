// The wait for the city: before an attempt spends anything, the city's server
// is asked whether it is up, on a worker, and the attempt is held while it does
// not answer. Probes are spaced from 5 s growing to 30 s, one at a time; after
// 15 minutes without an answer the attempt goes on as it always did.
#pragma once

#include <string>

// Asked by an attempt before it counts itself, with the address it read: true
// when it may go on now (the city answered, cannot be asked, or the wait's
// deadline passed); false while a wait holds it.
bool CityAllowsAttempt(const std::wstring& address);
// Every tick while automatic reconnection is allowed: collects the probe without
// waiting for it, starts the next when due, tells the player.
void WaitForCity();
// Every tick on which automatic reconnection is not allowed (monitoring off,
// the box unticked, suspension), and from what ends those: the wait ends at
// once, a probe in flight is asked to stop and its answer is dropped.
void CancelCityWait();
// A wait that the player has been told of is under way.
bool IsWaitingForCity();
