/*
 * Watches for a FiveM window that stops answering. CheckFiveMResponsive counts consecutive failed
 * checks in the session, and RunLoadWatch reads that count once, when the load window of a connect
 * request has passed, to decide whether to schedule a recovery.
 */
#include "monitor/hang_load_watch.h"

#include "base/activity_log.h"
#include "base/control_ids.h"
#include "base/due_every.h"
#include "monitor/monitor_session.h"
#include "monitor/process_inspection.h"
#include "notify/discord_webhook.h"
#include "os/clock.h"
#include "os/controls.h"
#include "os/window_list.h"

namespace {

constexpr std::uint32_t kLoadWindowMs = 360000;
constexpr std::uint32_t kCheckIntervalMs = 5000;
constexpr std::uint32_t kReplyTimeoutMs = 150;
// Six failures at five-second intervals make the 30 seconds named in the messages; change these
// values together.
constexpr std::int32_t kReportAfterFailures = 6;

}  // namespace

bool IsWithinLoadWindow() {
    if (monitorSession.connectRequestTick == 0) return false;
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000100
    // is 0x200, or 512 ms.
    return os::TickCount32() - monitorSession.connectRequestTick < kLoadWindowMs;
}

void CheckFiveMResponsive() {
    MonitorSession& s = monitorSession;
    if (!s.monitoringActive) return;
    const std::uint32_t now = os::TickCount32();
    if (!ClaimIfDue(s.watch.lastHangCheckTick, now, kCheckIntervalMs)) return;
    const os::WindowHandle window = FindFiveMWindow();
    if (window == os::kNoWindow) {
        // A missing window breaks the run of failures, just as an answer does.
        s.watch.unresponsiveChecks = 0;
        return;
    }
    if (os::WindowAnswers(window, kReplyTimeoutMs)) {
        s.watch.unresponsiveChecks = 0;
        return;
    }
    // Equality logs the warning once per run of failures, while the count keeps rising for
    // RunLoadWatch, which accepts six or more.
    if (++s.watch.unresponsiveChecks == kReportAfterFailures)
        LogActivity(
            L"AVISO: janela FiveM sem resposta por aproximadamente 30s. Confirmar manualmente antes de "
            L"reiniciar.");
}

void RunLoadWatch() {
    MonitorSession& s = monitorSession;
    if (!s.monitoringActive || s.connectRequestTick == 0 || s.loadWatchDone) return;
    if (IsWithinLoadWindow()) return;
    const std::uint32_t now = os::TickCount32();
    // Set before any outcome is examined, so each request is judged once, whichever return
    // follows.
    s.loadWatchDone = true;
    if (!IsFiveMRunning()) {
        LogActivity(
            L"Observacao de 6 minutos encerrada: FiveM nao esta em execucao; monitor de processos cuidara da "
            L"reconexao.");
        return;
    }
    if (s.watch.unresponsiveChecks < kReportAfterFailures) return;
    LogActivity(
        L"ALERTA: 6 minutos desde a solicitacao de conexao e janela sem resposta por 30s. Solicitando fechamento "
        L"seguro do FiveM.");
    NotifyDiscord(L"VRQ: possivel travamento no carregamento apos 6 minutos; solicitando fechamento do FiveM.");
    // The window is looked up again because the failure count describes earlier checks; with no
    // window left, no recovery is scheduled.
    if (FindFiveMWindow() == os::kNoWindow) return;
    if (os::IsControlChecked(AutoReconnectBox)) {
        // Nothing is closed here: the recovery is only marked as due at once, and only while the
        // automatic reconnection box is ticked.
        s.scheduledRecovery = ScheduledRecovery{.pending = true, .dueTick = now};
    }
}
