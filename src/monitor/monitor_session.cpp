#include "monitor/monitor_session.h"

#include "monitor/city_wait.h"

MonitorSession monitorSession;

void CancelReconnectWaits() {
    monitorSession.preparingDependencies = false;
    monitorSession.awaitingLaunch = false;
    monitorSession.recoveryPending = false;
    CancelCityWait();
}
