/*
 * Numbers the looks: an outermost SharedLook or a SystemChanged call starts a new one, nested
 * looks share it.
 */
#include "monitor/shared_look.h"

namespace {

std::uint64_t lookNumber = 0;
int openLooks = 0;

}  // namespace

SharedLook::SharedLook() {
    if (openLooks++ == 0) ++lookNumber;
}

SharedLook::~SharedLook() { --openLooks; }

std::uint64_t CurrentLook() { return lookNumber; }

void SystemChanged() { ++lookNumber; }
