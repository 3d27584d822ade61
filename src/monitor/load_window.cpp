/*
 * Measures the load window by unsigned difference, so tick wrap-around does no harm.
 */
#include "monitor/load_window.h"

#include "monitor/monitor_session.h"
#include "os/clock.h"

bool IsWithinLoadWindow() {
    if (monitorSession.connectRequestTick == 0) return false;
    return static_cast<std::uint32_t>(os::TickCount32() - monitorSession.connectRequestTick) < 360000u;
}
