#include "monitor/reconnect_waits.h"

#include "monitor/city_wait.h"
#include "monitor/monitor_session.h"

void CancelReconnectWaits() {
    monitorSession.preparingDependencies = false;
    monitorSession.awaitingLaunch = false;
    monitorSession.recoveryPending = false;
    CancelCityWait();
}
