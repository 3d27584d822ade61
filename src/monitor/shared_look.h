// One look at the processes and the windows per monitor tick. While a
// SharedLook lives, every question about them is answered from what the first
// question saw (one process snapshot, one window enumeration at most); the
// monitor tick holds one for the whole tick, and each inspection operation
// holds one for itself, so that a question asked outside a tick is a look of
// its own. A reader that has changed the system itself (ended a process,
// started one) calls SystemChanged before it or anyone after it reads again.
#pragma once

#include <cstdint>

class SharedLook {
public:
    SharedLook();
    ~SharedLook();
    SharedLook(const SharedLook&) = delete;
    SharedLook& operator=(const SharedLook&) = delete;
};

// The number of the current look: what a reader saw under it is still the answer.
std::uint64_t CurrentLook();
// This program ended or started a process: the next question looks again.
void SystemChanged();
