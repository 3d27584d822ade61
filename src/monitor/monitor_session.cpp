#include "monitor/monitor_session.h"

MonitorSession monitorSession;

void CancelReconnectWaits() {
    monitorSession.preparingDependencies = false;
    monitorSession.awaitingLaunch = false;
    monitorSession.recoveryPending = false;
}
