// The tick's fixed order, in MonitorTick at the bottom of this file: the OCR
// reader, which collects and starts readings without waiting; the GTA check;
// the other detectors (log watcher, window diagnostics), which only suspend or
// raise a recovery request; the reconnection operations (recovery request,
// pending recovery, the wait for the city, dependency wait, launch wait, load
// watch), only while monitoring is on, not suspended and automatic
// reconnection is allowed (on any other tick a waiting recovery request is
// disowned and the wait for the city ends); the restart
// schedule; the launcher-without-GTA rule; the responsiveness check; last the
// presence logic, which confirms a closure after 8 absent ticks and starts an
// attempt at most every 5 seconds. The detectors, the restart schedule and the
// responsiveness check test monitoringActive themselves.
// The whole tick is one look at the processes and windows (shared_look.h).
#include "monitor/monitor_tick.h"

#include "base/activity_log.h"
#include "base/control_ids.h"
#include "monitor/city_wait.h"
#include "monitor/hang_load_watch.h"
#include "monitor/log_watcher.h"
#include "monitor/monitor_session.h"
#include "monitor/ocr_reader.h"
#include "monitor/process_inspection.h"
#include "monitor/reconnect_attempt.h"
#include "monitor/recovery.h"
#include "monitor/restart_schedule.h"
#include "monitor/run_state.h"
#include "monitor/shared_look.h"
#include "monitor/suspension.h"
#include "monitor/suspension_reasons.h"
#include "monitor/window_diagnostics.h"
#include "notify/discord_webhook.h"
#include "os/clock.h"
#include "os/controls.h"

namespace {

constexpr std::int32_t kClosureTicks = 8;
constexpr std::uint32_t kAttemptSpacingMs = 5000;
constexpr std::uint32_t kLauncherWithoutGtaMs = 15000;

bool ReconnectionAllowed() {
    return monitorSession.monitoringActive && !monitorSession.reconnectSuspended &&
           os::IsControlChecked(AutoReconnectBox);
}

void CheckGtaIdentified() {
    MonitorSession& s = monitorSession;
    if (!s.monitoringActive || s.gtaSeen || !IsFiveMGameRunning()) return;
    s.gtaSeen = true;
    s.absentTicks = 0;
    LogActivity(L"Estado local: processo GTA do FiveM identificado; sessao no servidor nao verificada.");
}

void RunReconnectionOperations() {
    ProcessRecoveryRequest();
    RunPendingRecovery();
    WaitForCity();
    WaitForDependencies();
    WaitForFiveMLaunch();
    RunLoadWatch();
}

// A launcher left for 15 s without its game, outside any request, wait or
// recovery, is something the server's rules may not allow VRQ to fix. Whether
// a launcher runs matters only when no game process does.
void CheckLauncherWithoutGta() {
    MonitorSession& s = monitorSession;
    const bool gtaFound = IsFiveMGameRunning();
    const std::uint32_t now = os::TickCount32();
    const bool busy = s.attemptWait.awaitingLaunch || s.attemptWait.preparingDependencies ||
                      s.scheduledRecovery.pending || s.recoveryRequest.requested;
    if (IsWithinLoadWindow() || s.gtaSeen || gtaFound || busy || !IsFiveMLauncherRunning()) {
        s.launcherWithoutGtaSinceTick = 0;
        if (gtaFound) s.launcherWithoutGtaReported = false;
        return;
    }
    if (s.launcherWithoutGtaSinceTick == 0) s.launcherWithoutGtaSinceTick = now;
    if (s.launcherWithoutGtaReported || now - s.launcherWithoutGtaSinceTick < kLauncherWithoutGtaMs) return;
    s.launcherWithoutGtaReported = true;
    LogActivity(
        L"Launcher sem processo GTA: causa desconhecida. Recuperacao suspensa para respeitar regras da cidade.");
    SuspendReconnect(kLauncherWithoutGtaReason);
}

void RunPresenceLogic() {
    MonitorSession& s = monitorSession;
    const bool running = IsFiveMRunning();
    // The game has gone but its launcher stays open: not a closure.
    if (s.gtaSeen && !running && IsFiveMLauncherRunning()) return;
    if (running) {
        s.absentTicks = 0;
        if (!s.fivemSeen) {
            s.fivemSeen = true;
            LogActivity(L"FiveM detectado em execucao.");
        }
        return;
    }
    if (s.fivemSeen) {
        if (++s.absentTicks < kClosureTicks) return;
        s.fivemSeen = false;
        s.attemptWait = AttemptWait{};
        s.absentTicks = 0;
        if (s.reconnectSuspended || !os::IsControlChecked(AutoReconnectBox)) {
            LogActivity(L"FiveM fechado. Reconexao automatica desativada; monitoramento continua ativo.");
        } else {
            LogActivity(L"FiveM foi fechado. Reconexao automatica agendada para daqui a 5 segundos.");
            NotifyDiscord(L"FiveM fechado; reconexao em 5 segundos");
            s.nextAttemptTick = os::TickCount32() + kAttemptSpacingMs;
        }
    }
    if (!ReconnectionAllowed() || s.attemptWait.preparingDependencies || s.attemptWait.awaitingLaunch) return;
    if (static_cast<std::int32_t>(os::TickCount32() - s.nextAttemptTick) < 0) return;
    StartReconnectAttempt();
    s.nextAttemptTick = os::TickCount32() + kAttemptSpacingMs;
}

}  // namespace

void MonitorTick() {
    const SharedLook look;
    OcrReaderTick();
    CheckGtaIdentified();
    LogWatcherTick();
    DiagnoseFiveMWindows();
    if (ReconnectionAllowed()) {
        RunReconnectionOperations();
    } else {
        DisownRecoveryRequest();
        CancelCityWait();
    }
    CheckRestartSchedule();
    if (ReconnectionAllowed()) CheckLauncherWithoutGta();
    CheckFiveMResponsive();
    if (monitorSession.monitoringActive) RunPresenceLogic();
    NoteCurrentRunState();
}
