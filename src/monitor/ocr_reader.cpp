#include "monitor/ocr_reader.h"

#include <chrono>
#include <string_view>

#include "base/activity_log.h"
#include "base/control_ids.h"
#include "base/due_every.h"
#include "detect/reason_catalogue.h"
#include "monitor/monitor_session.h"
#include "monitor/process_inspection.h"
#include "monitor/recovery.h"
#include "monitor/suspension.h"
#include "os/clock.h"
#include "os/controls.h"
#include "os/window_reading.h"

namespace {

constexpr std::uint32_t kStartSpacingMs = 5000;
// A reading normally takes a fraction of a second; one still running after
// this is hung (a recognition that never completes) and is given up.
constexpr std::uint32_t kReadingLimitMs = 10000;
constexpr wchar_t kOverdueReading[] = L"Reconhecimento OCR sem resposta; leitura cancelada.";
// At exit the worker is asked to stop; it ends at once unless it is stuck
// outside the recognition, which must not keep the process alive.
constexpr auto kExitWait = std::chrono::seconds(2);

// Only the first problem of a monitoring run reaches the log.
void ReportProblem(const std::wstring& line) {
    if (monitorSession.ocrProblemReported) return;
    monitorSession.ocrProblemReported = true;
    LogActivity(line);
}

VrqOcrResult TakeResult(std::future<VrqOcrResult>& task) {
    try {
        return task.get();
    } catch (...) {
        // A worker that ended without handing back its result.
        return {L"", L"Falha ao receber resultado OCR.", os::kNoWindow};
    }
}

void RequestRecoveryForRestart() {
    const std::uint32_t now = os::TickCount32();
    if (!MayRequestRecovery(now, WhileRecoveryPending::HoldBack)) return;
    RaiseRecoveryRequest(now, RecoveryCause::RestartConfirmed);
    LogActivity(os::IsControlChecked(AutoReconnectBox) ? L"OCR: RR confirmado; recuperacao autorizada em 5 segundos."
                                                       : L"OCR: RR confirmado; reconexao desativada.");
}

void ActOnText(const VrqOcrResult& result) {
    const TextReasons reasons = FindReasons(std::wstring_view(result.text));
    if (reasons.platformRestriction) {
        SuspendForPunishment(true);
        return;
    }
    // A reason shown outside a disconnect screen may be chat or a server's
    // banner; only the disconnect screen speaks for the connection.
    if (!reasons.disconnectScreen) return;
    switch (reasons.reason) {
        case ReasonClass::Punishment: SuspendForPunishment(false); break;
        case ReasonClass::RestartConfirmed: RequestRecoveryForRestart(); break;
        // The log and the window's own texts answer for these.
        case ReasonClass::None:
        case ReasonClass::RestartNotice:
        case ReasonClass::ConnectionError:
        case ReasonClass::UnexplainedDisconnect: break;
    }
}

// Past its limit the reading is asked to stop and counts as the run's problem;
// the task stays until its worker has ended, so at most one reading exists.
void StopOverdueReading() {
    MonitorSession& s = monitorSession;
    if (s.ocrTaskStop.stop_requested() || os::TickCount32() - s.ocrTaskStartTick < kReadingLimitMs) return;
    s.ocrTaskStop.request_stop();
    if (s.monitoringActive) ReportProblem(std::wstring(L"OCR indisponivel: ") + kOverdueReading);
}

void CollectReading() {
    MonitorSession& s = monitorSession;
    if (!s.ocrTask.valid()) return;
    if (s.ocrTask.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        StopOverdueReading();
        return;
    }
    const VrqOcrResult result = TakeResult(s.ocrTask);
    // The answer of a reading given up on is no longer wanted.
    if (!s.monitoringActive || s.ocrTaskStop.stop_requested()) return;
    if (!result.error.empty()) ReportProblem(L"OCR indisponivel: " + result.error);
    if (!result.text.empty() && os::WindowExists(result.window)) ActOnText(result);
}

void StartReading() {
    MonitorSession& s = monitorSession;
    if (!s.monitoringActive || s.ocrTask.valid()) return;
    const std::uint32_t now = os::TickCount32();
    if (!ClaimIfDue(s.lastOcrStartTick, now, kStartSpacingMs)) return;
    const os::WindowHandle window = FindFiveMWindow();
    if (window == os::kNoWindow) return;
    s.ocrTaskStartTick = now;
    s.ocrTaskStop = std::stop_source();
    s.ocrTask = os::StartWindowTextReading(window, s.ocrTaskStop.get_token());
    if (!s.ocrTask.valid()) ReportProblem(L"OCR: falha ao iniciar tarefa.");
}

}  // namespace

void OcrReaderTick() {
    CollectReading();
    StartReading();
}

void FinishOcrReading() {
    MonitorSession& s = monitorSession;
    if (!s.ocrTask.valid()) return;
    s.ocrTaskStop.request_stop();
    s.ocrTask.wait_for(kExitWait);
}
