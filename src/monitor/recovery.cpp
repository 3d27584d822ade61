/*
 * Turns a detector's evidence into a closed FiveM and a new attempt, in stages kept in
 * monitorSession. RaiseRecoveryRequest records the evidence, ProcessRecoveryRequest lets it settle
 * and turns it into scheduledRecovery, and RunPendingRecovery ends the processes and sets
 * nextAttemptTick. Detectors ask MayRequestRecovery first, because raising overwrites a request
 * already waiting. The two later stages clear their record before acting on it, so a request or a
 * schedule is used once.
 */
#include "monitor/recovery.h"

#include "base/activity_log.h"
#include "base/data_dir.h"
#include "base/control_ids.h"
#include "base/run_history.h"
#include "base/text.h"
#include "monitor/hang_load_watch.h"
#include "monitor/monitor_session.h"
#include "monitor/process_inspection.h"
#include "monitor/process_view.h"
#include "monitor/shared_look.h"
#include "notify/discord_webhook.h"
#include "os/clock.h"
#include "os/controls.h"
#include "os/processes.h"

namespace {

constexpr std::uint32_t kSettleMs = 5000;
constexpr std::uint32_t kWindowMs = 1800000;
constexpr std::int32_t kRecoveryLimit = 3;
constexpr std::uint32_t kRetrySpacingMs = 5000;
constexpr std::uint32_t kRequestSpacingMs = 120000;

}  // namespace

bool RecoveryRecentlyScheduled(std::uint32_t now) {
    const std::uint32_t last = monitorSession.lastRecoveryTick;
    // Tick 0 means that no recovery was scheduled yet; a gap of exactly 120000 ms still counts as
    // recent.
    return last != 0 && now - last <= kRequestSpacingMs;
}

bool MayRequestRecovery(std::uint32_t now, WhileRecoveryPending whilePending) {
    const MonitorSession& s = monitorSession;
    if (s.scheduledRecovery.pending && whilePending == WhileRecoveryPending::HoldBack) return false;
    return !IsWithinLoadWindow() && !s.recoveryRequest.requested && !RecoveryRecentlyScheduled(now);
}

void RaiseRecoveryRequest(std::uint32_t now, RecoveryCause cause) {
    switch (cause) {
        case RecoveryCause::RestartConfirmed: NoteRunEvent(RunEvent::RestartConfirmed); break;
        case RecoveryCause::ConnectionDropped: NoteRunEvent(RunEvent::NetworkDrop, L"conexao"); break;
        case RecoveryCause::JoinFailed: NoteRunEvent(RunEvent::NetworkDrop, L"entrada"); break;
    }
    monitorSession.recoveryRequest = RecoveryRequest{.requested = true, .tick = now};
}

// The stale request goes when ProcessRecoveryRequest next runs with monitoring on and the box
// ticked; until then it makes MayRequestRecovery answer false.
void DisownRecoveryRequest() {
    // The request stays set, so that the detectors neither ask nor report again
    // for the same evidence while the box is off.
    if (monitorSession.recoveryRequest.requested) monitorSession.recoveryRequest.stale = true;
}

void ProcessRecoveryRequest() {
    MonitorSession& s = monitorSession;
    if (!s.monitoringActive || !os::IsControlChecked(AutoReconnectBox) || !s.recoveryRequest.requested) return;
    // Ticking the box starts nothing by itself: old evidence never ends FiveM.
    if (s.recoveryRequest.stale) {
        s.recoveryRequest = RecoveryRequest{};
        return;
    }
    const std::uint32_t now = os::TickCount32();
    if (now - s.recoveryRequest.tick < kSettleMs) return;
    s.recoveryRequest = RecoveryRequest{};
    // With FiveM already gone there is nothing to end, so this path takes no place in the
    // 30-minute window and leaves lastRecoveryTick alone.
    if (!IsFiveMRunning()) {
        s.gtaSeen = false;
        s.fivemSeen = false;
        s.nextAttemptTick = now + kRetrySpacingMs;
        LogActivity(L"FiveM ja fechado; abertura agendada.");
        return;
    }
    if (s.scheduledRecovery.pending) return;
    // The window is fixed from its first recovery, not sliding, and outlives monitoring runs.
    if (s.recoveryWindowStartTick == 0 || now - s.recoveryWindowStartTick > kWindowMs) {
        // Start 0 means no window yet. With a start of 1000000, a recovery at 2800000 still falls
        // in that window, while one at 2800001 opens a new one.
        s.recoveryWindowStartTick = now;
        s.recoveriesInWindow = 0;
    }
    const std::int32_t count = s.recoveriesInWindow;
    // Counts 0, 1 and 2 go on to a recovery. At 3 the request, already cleared above, is reported
    // and nothing is scheduled.
    if (count >= kRecoveryLimit) {
        LogActivity(L"RR/desconexao: limite de 3 recuperacoes em 30 minutos; tentativa suspensa.");
        NoteRunEvent(RunEvent::LimitReached, L"recuperacoes");
        NotifyDiscord(L"VRQ: desconexao persistente; tentativas suspensas para seguranca.");
        return;
    }
    s.recoveriesInWindow = count + 1;
    s.lastRecoveryTick = now;
    LogActivity(L"RR/desconexao confirmada em log local: recuperacao FiveM agendada (tentativa " +
                std::to_wstring(count + 1) + L"/3).");
    NotifyDiscord(L"VRQ: desconexao em log; reinicio controlado do FiveM em andamento.");
    // Due at once: the settling is already over, so the next RunPendingRecovery call carries it
    // out.
    s.scheduledRecovery = ScheduledRecovery{.pending = true, .dueTick = now};
}

void RunPendingRecovery() {
    MonitorSession& s = monitorSession;
    if (!s.scheduledRecovery.pending) return;
    // The signed difference orders ticks across a wrap: due at 0xFFFFFFFF and read at 4 gives 5,
    // so it is due; a due tick 5000 ms ahead gives -5000.
    if (static_cast<std::int32_t>(os::TickCount32() - s.scheduledRecovery.dueTick) < 0) return;
    // Cleared before the checks below, so a recovery that falls due with monitoring off or the box
    // unticked is dropped, not kept for later.
    s.scheduledRecovery = ScheduledRecovery{};
    if (!s.monitoringActive || !os::IsControlChecked(AutoReconnectBox)) return;
    LogActivity(L"Recuperacao: iniciando encerramento controlado do FiveM; VRQ preservado.");
    TerminateFiveMProcesses();
    s.gtaSeen = false;
    s.fivemSeen = false;
    s.attemptWait = AttemptWait{};
    // A connect request may be under 15 s old; with its guard still up, StartReconnectAttempt
    // would refuse the attempt due in 5 s.
    s.requestGuardActive = false;
    s.absentTicks = 0;
    // The tick is read again so that the 5 s run from the end of the termination pass, not from
    // its start.
    s.nextAttemptTick = os::TickCount32() + kRetrySpacingMs;
    LogActivity(L"FiveM reiniciado por erro de conexao. Nova tentativa agendada em 5 segundos.");
    NotifyDiscord(L"FiveM encerrado para recuperar erro de conexao. Nova tentativa em 5 segundos.");
}

void TerminateFiveMProcesses() {
    const SharedLook look;
    const std::uint32_t self = os::CurrentProcessId();
    bool ended = false;
    // This walks the view's own vector, so SystemChanged waits until the loop is over: a question
    // under a new look would refill that vector during the walk.
    for (const ViewedProcess& entry : ViewedProcesses()) {
        const std::wstring& name = entry.lowerName;
        if (entry.processId == self || entry.role == FiveMRole::None) continue;
        const os::OwnedProcess process(os::OpenProcessForTermination(entry.processId));
        if (!process) continue;
        // The id may have been reused by another program since the snapshot: only
        // a process whose image is still that FiveM file is ended.
        const auto path = os::ImagePathOf(process.Get());
        const bool sameImage = path && LowerCaseText(FileNamePart(*path)) == name;
        if (sameImage && os::IsStillRunning(process.Get())) {
            LogActivity(L"Recuperacao: solicitando encerramento PID " + std::to_wstring(entry.processId) + L" (" +
                        name + L").");
            if (os::TerminateWithExitCode(process.Get(), 1)) {
                ended = true;
                LogActivity(L"Recuperacao: encerrado somente processo FiveM: " + name);
            }
        }
    }
    // What was seen before the termination is no longer the state of the system.
    if (ended) SystemChanged();
}
