/*
 * Drops the attempt wait, the scheduled recovery and the city wait together; a waiting
 * recoveryRequest stays.
 */
#include "monitor/reconnect_waits.h"

#include "monitor/city_wait.h"
#include "monitor/monitor_session.h"

void CancelReconnectWaits() {
    monitorSession.attemptWait = AttemptWait{};
    monitorSession.scheduledRecovery = ScheduledRecovery{};
    CancelCityWait();
}
