/*
 * Reads the text of FiveM's shown windows and acts on the gravest finding. Inspect gathers what
 * the windows show into one WindowDiagnosis, stopping early at a punishment; DiagnoseFiveMWindows
 * then takes a single branch: suspend, request a recovery, or report a failure. Nothing is closed
 * here: a confirmed restart goes through RaiseRecoveryRequest and is carried out by the recovery
 * steps.
 */
#include "monitor/window_diagnostics.h"

#include "base/activity_log.h"
#include "base/data_dir.h"
#include "base/run_history.h"
#include "detect/crash_rules.h"
#include "detect/reason_catalogue.h"
#include "monitor/hang_load_watch.h"
#include "monitor/monitor_session.h"
#include "monitor/process_inspection.h"
#include "monitor/recovery.h"
#include "monitor/shared_look.h"
#include "monitor/suspension.h"
#include "monitor/suspension_reasons.h"
#include "monitor/window_view.h"
#include "notify/discord_webhook.h"
#include "os/clock.h"

namespace {

// Tested before a child's text is added, so the result can run past 8192 characters by that last
// text.
constexpr std::size_t kChildTextLimit = 8192;
constexpr std::uint32_t kFailureNoticeSpacingMs = 120000;

// Records what one window shows; true when the pass must stop (a punishment).
bool Inspect(os::WindowHandle window, WindowDiagnosis& d) {
    const std::wstring text = WindowText(window);
    const std::wstring crashLabel = ClassifyCrash(text);
    const TextReasons reasons = FindReasons(std::wstring_view(text));
    // Tested before the reason class, so a platform restriction wins over whatever class the same
    // text was given.
    if (reasons.platformRestriction) {
        d.punishment = d.platformLicence = true;
        return true;
    }
    switch (reasons.reason) {
        case ReasonClass::Punishment: d.punishment = true; return true;
        case ReasonClass::UnexplainedDisconnect: d.disconnectWithoutReason = true; break;
        case ReasonClass::RestartConfirmed: d.serverRestart = true; break;
        case ReasonClass::RestartNotice: break;
        // A crash label counts only when the text gives no weightier reason; beside a restart
        // notice it is ignored. With several failing windows, the last label stays.
        case ReasonClass::ConnectionError:
        case ReasonClass::None:
            if (!crashLabel.empty()) {
                d.failure = true;
                d.failureLabel = crashLabel;
            }
            break;
    }
    return false;
}

void ReportFailure(const std::wstring& label, std::uint32_t now) {
    MonitorSession& s = monitorSession;
    // The 120 s spacing is shared by all labels: a different failure 60 s after a notice is not
    // reported either. Tick 0 means no notice yet.
    if (s.lastFailureNoticeTick != 0 && now - s.lastFailureNoticeTick < kFailureNoticeSpacingMs) return;
    s.lastFailureNoticeTick = now;
    LogActivity(L"Diagnostico de janela: " + label + L". Confira manualmente.");
    NoteRunEvent(RunEvent::CrashFamily, label);
    for (const CrashRule& rule : crashRules) {
        if (rule.label != label) continue;
        LogActivity(L"Orientacao: " + rule.guidance);
        break;
    }
    NotifyDiscord(L"VRQ: possivel falha detectada. Confira manualmente.");
}

}  // namespace

std::wstring WindowText(os::WindowHandle window) {
    std::wstring text = os::WindowTitle(window);
    for (const os::ChildControl& child : os::DescendantControls(window)) {
        if (text.size() >= kChildTextLimit) break;
        if ((child.className == L"Static" || child.className == L"Button") && !child.text.empty())
            text += L" " + child.text;
    }
    return text;
}

void DiagnoseFiveMWindows() {
    MonitorSession& s = monitorSession;
    if (!s.monitoringActive) return;
    const std::uint32_t now = os::TickCount32();
    WindowDiagnosis d;
    const SharedLook look;
    for (const ShownWindow& window : ShownFiveMWindows())  // a minimised window is read too
        if (Inspect(window.handle, d)) break;
    // The order is the priority across windows: a restart confirmed in one window outweighs an
    // unexplained disconnect in another, which would suspend reconnection instead of recovering.
    if (d.punishment) {
        SuspendForPunishment(d.platformLicence);
    } else if (d.serverRestart) {
        if (MayRequestRecovery(now, WhileRecoveryPending::HoldBack)) {
            RaiseRecoveryRequest(now, RecoveryCause::RestartConfirmed);
            LogActivity(L"RR confirmado na janela; aguardando recuperacao autorizada.");
        }
    } else if (d.disconnectWithoutReason) {
        // During the load window a disconnect text is passed over; if it still shows afterwards, a
        // later call suspends.
        if (!IsWithinLoadWindow()) SuspendReconnect(kWindowDisconnectReason);
    } else if (d.failure) {
        ReportFailure(d.failureLabel, now);
    }
}
