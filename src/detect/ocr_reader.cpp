/*
 * Reads the game window's text in the background and suspends or requests recovery according to
 * the reasons in it. Each tick collects a finished reading before it starts another, and the
 * single future in monitorSession keeps readings from overlapping.
 */
#include "detect/ocr_reader.h"

#include <chrono>
#include <string_view>

#include "app/activity_log.h"
#include "app/control_ids.h"
#include "detect/reason_catalogue.h"
#include "monitor/hang_load_watch.h"
#include "monitor/monitor_session.h"
#include "monitor/process_inspection.h"
#include "monitor/recovery.h"
#include "monitor/suspension.h"
#include "os/clock.h"
#include "os/controls.h"
#include "os/window_reading.h"

namespace {

constexpr std::uint32_t kStartSpacingMs = 5000;

// Only the first problem of a monitoring run reaches the log.
void ReportProblem(const std::wstring& line) {
    if (monitorSession.ocrProblemReported) return;
    monitorSession.ocrProblemReported = true;
    LogActivity(line);
}

VrqOcrResult TakeResult(std::future<VrqOcrResult>& task) {
    try {
        // Taking the result also empties the future, which lets StartReading run again.
        return task.get();
    } catch (...) {
        // A worker that ended without handing back its result.
        return {L"", L"Falha ao receber resultado OCR.", 0};
    }
}

void ActOnText(const VrqOcrResult& result) {
    MonitorSession& s = monitorSession;
    const TextReasons reasons = FindReasons(std::wstring_view(result.text));
    if (reasons.platformRestriction) {
        SuspendForPunishment(true);
        return;
    }
    // A reason shown outside a disconnect screen may be chat or a server's
    // banner; only the disconnect screen speaks for the connection.
    if (!reasons.disconnectScreen) return;
    if (reasons.reason == ReasonClass::Punishment) {
        SuspendForPunishment(false);
        return;
    }
    if (reasons.reason != ReasonClass::RestartConfirmed) return;
    const std::uint32_t now = os::TickCount32();
    if (IsWithinLoadWindow() || s.recoveryPending || s.recoveryRequested || RecoveryRecentlyScheduled(now)) return;
    // Only records the request and its time. It is set even with the reconnect box unticked; the
    // box changes just the log line here.
    s.recoveryRequested = true;
    s.recoveryRequestTick = now;
    LogActivity(os::IsControlChecked(AutoReconnectBox) ? L"OCR: RR confirmado; recuperacao autorizada em 5 segundos."
                                                       : L"OCR: RR confirmado; reconexao desativada.");
}

void CollectReading() {
    MonitorSession& s = monitorSession;
    // A wait of zero seconds only polls, so a slow reading does not hold up the tick.
    if (!s.ocrTask.valid() || s.ocrTask.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    const VrqOcrResult result = TakeResult(s.ocrTask);
    // Tested after the result is taken, so a reading that outlives monitoring is dropped and does
    // not block the next run.
    if (!s.monitoringActive) return;
    if (!result.error.empty()) ReportProblem(L"OCR indisponivel: " + result.error);
    // The window may have closed during the reading.
    if (!result.text.empty() && os::WindowExists(result.window)) ActOnText(result);
}

void StartReading() {
    MonitorSession& s = monitorSession;
    if (!s.monitoringActive || s.ocrTask.valid()) return;
    const std::uint32_t now = os::TickCount32();
    // Unsigned subtraction survives the counter's wrap: from 0xFFFFF000 to 1000 gives 5096, enough
    // to start.
    if (now - s.lastOcrStartTick < kStartSpacingMs) return;
    // Set before the window search, so a missing window is also looked for only every 5 seconds.
    s.lastOcrStartTick = now;
    const os::WindowHandle window = FindFiveMWindow();
    if (window == 0) return;
    s.ocrTask = os::StartWindowTextReading(window);
    if (!s.ocrTask.valid()) ReportProblem(L"OCR: falha ao iniciar tarefa.");
}

}  // namespace

void OcrReaderTick() {
    CollectReading();
    StartReading();
}

void FinishOcrReading() {
    // Blocks until the worker ends but leaves the result in the future.
    if (monitorSession.ocrTask.valid()) monitorSession.ocrTask.wait();
}
