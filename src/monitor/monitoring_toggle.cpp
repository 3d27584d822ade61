#include "monitor/monitoring_toggle.h"

#include "base/activity_log.h"
#include "base/control_ids.h"
#include "base/one_box.h"
#include "base/server_address.h"
#include "monitor/city_wait.h"
#include "monitor/monitor_session.h"
#include "monitor/process_inspection.h"
#include "monitor/run_state.h"
#include "notify/discord_webhook.h"
#include "os/clock.h"
#include "os/controls.h"
#include "os/dialogs.h"

namespace {

// What every start and every stop puts back to its beginning.
void ResetRunState(MonitorSession& s) {
    s.reconnectSuspended = false;
    s.attemptCount = 0;
    s.networkDown = false;
    s.requestGuardActive = false;
    s.watch = WatchState{};
    s.connectRequestTick = 0;
    s.loadWatchDone = false;
    s.recoveryRequest = RecoveryRequest{};
    s.launcherWithoutGtaSinceTick = 0;
    s.launcherWithoutGtaReported = false;
    s.lastOcrStartTick = 0;
    s.ocrProblemReported = false;
    s.lastRecoveryTick = 0;
    s.gtaSeen = false;
    s.absentTicks = 0;
    CancelCityWait();
    // With gtaSeen just cleared, any FiveM-family process counts.
    s.fivemSeen = IsFiveMRunning();
}

}  // namespace

void ToggleMonitoring() {
    MonitorSession& s = monitorSession;
    ReadServerAddress();
    if (!s.monitoringActive && os::IsControlChecked(AutoReconnectBox)) {
        // Asked while another box is open, the question gets no box and the start is dropped.
        const std::optional<os::BoxAnswer> answer = ShowOnlyBox(
            L"Confirme que a cidade permite reconexao automatica. Pare o monitoramento antes de sair voluntariamente.",
            L"VRQ - Permissao", os::BoxStyle::QuestionYesNoDefaultNo);
        if (answer != os::BoxAnswer::Yes) return;
    }
    // The confirmation box is modal and timers run meanwhile: invert the value of this moment.
    s.monitoringActive = !s.monitoringActive;
    ResetRunState(s);
    if (!s.monitoringActive) {
        s.scheduledRecovery = ScheduledRecovery{};
        s.attemptWait = AttemptWait{};
    } else {
        // The panel counts its seconds from here, never from the computer's start.
        s.panelStartTick = os::TickCount64();
    }
    s.nextAttemptTick = os::TickCount32();
    os::SetControlText(StartStopButton, s.monitoringActive ? L"PARAR MONITORAMENTO" : L"INICIAR MONITORAMENTO");
    NotifyDiscord(s.monitoringActive ? L"Monitoramento iniciado" : L"Monitoramento parado");
    if (!s.monitoringActive) {
        LogActivity(L"Monitoramento parado pelo usuario.");
    } else if (os::IsControlChecked(AutoReconnectBox)) {
        LogActivity(L"Monitoramento e reconexao automatica ativados.");
    } else {
        LogActivity(L"Monitoramento ativo; reconexao automatica desativada na caixa de selecao.");
    }
    NoteCurrentRunState();
}
