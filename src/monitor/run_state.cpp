#include "monitor/run_state.h"

#include "base/control_ids.h"
#include "base/run_history.h"
#include "monitor/city_wait.h"
#include "monitor/monitor_session.h"
#include "monitor/process_inspection.h"
#include "os/controls.h"

namespace {

// VRQ is bringing the player (back) into the city: a recovery requested or
// scheduled, an attempt preparing or waiting for FiveM, or FiveM gone while the
// presence logic will open it again.
bool Recovering(const MonitorSession& s) {
    if (s.scheduledRecovery.pending || s.attemptWait.preparingDependencies || s.attemptWait.awaitingLaunch) return true;
    if (!os::IsControlChecked(AutoReconnectBox)) return false;
    return (s.recoveryRequest.requested && !s.recoveryRequest.stale) || !s.fivemSeen;
}

}  // namespace

void NoteCurrentRunState() {
    const MonitorSession& s = monitorSession;
    if (!s.monitoringActive) {
        NoteRunState(RunState::MonitoringOff);
    } else if (s.reconnectSuspended) {
        NoteRunState(RunState::Suspended, s.suspensionName);
    } else if (IsWaitingForCity()) {
        NoteRunState(RunState::WaitingForCity);
    } else if (Recovering(s)) {
        NoteRunState(RunState::Recovering);
    } else if (IsFiveMGameRunning()) {
        NoteRunState(RunState::GameRunning);
    } else if (IsAnyFiveMProcessRunning()) {
        NoteRunState(RunState::FiveMOpen);
    } else {
        NoteRunState(RunState::FiveMClosed);
    }
}
