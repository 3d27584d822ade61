#include "base/due_every.h"

bool ClaimIfDue(std::uint32_t& lastTick, std::uint32_t now, std::uint32_t intervalMs) {
    // Unsigned subtraction gives the distance forward from lastTick, wrap included.
    const std::uint32_t elapsed = now - lastTick;
    if (elapsed < intervalMs) return false;
    lastTick = now;
    return true;
}
