/*
 * Finds the newest client log, reads what was appended to it and turns the judged text into
 * suspensions or recovery requests. LogWatcherTick drives one scan: FindNewestFiveMLog picks the
 * path, ReadAppendedBlock opens it, ConsumeAppended works out the byte range and ActOnBlock
 * carries out the verdict. The followed path and offset live in monitorSession.watch, and the
 * offset means something only for that path. It moves past a block before the block is judged, so
 * a verdict that is not acted on does not come back at the next scan.
 */
#include "monitor/log_watcher.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/activity_log.h"
#include "base/data_dir.h"
#include "base/due_every.h"
#include "base/run_history.h"
#include "base/text.h"
#include "detect/crash_rules.h"
#include "detect/log_verdict.h"
#include "monitor/failed_join.h"
#include "monitor/hang_load_watch.h"
#include "monitor/monitor_session.h"
#include "monitor/recovery.h"
#include "monitor/suspension.h"
#include "monitor/suspension_reasons.h"
#include "notify/discord_webhook.h"
#include "os/clock.h"
#include "os/environment.h"
#include "os/files.h"

namespace {

constexpr std::uint32_t kScanIntervalMs = 2500;
constexpr std::uint64_t kLargestBlock = 32768;
constexpr std::uint32_t kRuleSilenceMs = 120000;
constexpr int kRuleReportsPerBlock = 8;

// Every crash-rule pattern ever reported, with the tick of its last report;
// it outlives monitoring runs.
struct ReportedPattern {
    std::wstring pattern;
    std::uint32_t tick;
};
std::vector<ReportedPattern> reportedRulePatterns;

// The last dot decides, so client.log passes and client.log.bak does not; a name without a dot is
// refused.
bool HasLogExtension(const std::wstring& name) {
    const std::size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos) return false;
    const std::wstring extension = name.substr(dot);
    return extension == L".log" || extension == L".txt";
}

bool HasLogName(const std::wstring& name) {
    const std::wstring lower = FoldAsciiLower(name);
    return lower.find(L"citizen") != std::wstring::npos || lower.find(L"fivem") != std::wstring::npos ||
           lower.find(L"client") != std::wstring::npos;
}

// Treats slash and backslash as the same character, while letter case still counts. The sizes are
// compared first because this form of std::equal reads as many characters of b as a holds.
bool SamePath(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               const auto unify = [](wchar_t c) { return c == L'/' ? L'\\' : c; };
               return unify(x) == unify(y);
           });
}

// Matches go to the activity log and the run history; no suspension or recovery starts here.
void ReportCrashRules(const std::string& block, std::uint32_t now) {
    int reports = 0;
    for (const CrashRule* rule : MatchCrashRules(FromLatin1(block))) {
        auto entry = std::find_if(reportedRulePatterns.begin(), reportedRulePatterns.end(),
                                  [&](const ReportedPattern& p) { return p.pattern == rule->pattern; });
        // A silenced match does not refresh its tick: a pattern reported at 1000 stays quiet at
        // 100000 (99000 ms later) and may be reported again from 121000 on. It also uses up none
        // of the block's eight reports.
        if (entry != reportedRulePatterns.end() && now - entry->tick < kRuleSilenceMs) continue;
        // Rules past the eighth report are left unrecorded, so the next block that matches them
        // can still report them.
        if (reports == kRuleReportsPerBlock) break;
        if (entry != reportedRulePatterns.end()) {
            entry->tick = now;
        } else {
            reportedRulePatterns.push_back(ReportedPattern{rule->pattern, now});
        }
        LogActivity(L"Catalogo (indicio no log): " + rule->label + L" | " + rule->pattern);
        NoteRunEvent(RunEvent::CrashFamily, rule->label);
        LogActivity(L"Orientacao: " + rule->guidance);
        ++reports;
    }
}

// A confirmed restart or a connection error: ask for a recovery and give the
// run's one notice.
void RequestLogRecovery(std::uint32_t now, RecoveryCause cause) {
    MonitorSession& s = monitorSession;
    // The notice below does not depend on this answer: even when no request may be raised, the
    // first sign is logged and sent.
    if (MayRequestRecovery(now, WhileRecoveryPending::AskAnyway)) RaiseRecoveryRequest(now, cause);
    if (s.watch.logDisconnectNoticeGiven) return;
    s.watch.logDisconnectNoticeGiven = true;
    LogActivity(L"Log local: possivel desconexao detectada. Confirmar estado do jogo antes de recuperar.");
    NotifyDiscord(L"VRQ: indicio de desconexao encontrado no log local. Verificando o FiveM.");
}

void ActOnBlock(const std::string& block, std::uint32_t now) {
    MonitorSession& s = monitorSession;
    const LogBlockVerdict verdict = JudgeLogBlock(block);
    // Leaves before the crash rules are looked at, so a block with this verdict adds none of them
    // to the log or the history.
    if (verdict.action == LogBlockAction::SuspendForPlatformLicence) {
        s.recoveryRequest = RecoveryRequest{};
        SuspendForPunishment(true);
        return;
    }
    ReportCrashRules(block, now);
    switch (verdict.action) {
        case LogBlockAction::Nothing:
        case LogBlockAction::SuspendForPlatformLicence: break;
        case LogBlockAction::SuspendUnlessLoading:
            // Inside the load window the verdict is dropped for good, since the read offset has
            // already passed these lines.
            if (!IsWithinLoadWindow()) SuspendReconnect(kLogDisconnectReason);
            break;
        case LogBlockAction::SuspendForPunishment:
            s.recoveryRequest = RecoveryRequest{};
            s.scheduledRecovery = ScheduledRecovery{};
            SuspendForPunishment(false);
            break;
        case LogBlockAction::RequestRecovery:
            if (verdict.reason == ReasonClass::ConnectionError && IsWithinLoadWindow()) EndFailedJoin(now);
            // Tested before RequestLogRecovery, which may raise a request itself; while one is
            // already waiting, the line is not repeated.
            if (verdict.reason == ReasonClass::RestartConfirmed && !s.recoveryRequest.requested)
                LogActivity(L"RR confirmado pelo motivo da desconexao; horario local do Windows.");
            RequestLogRecovery(now, verdict.reason == ReasonClass::RestartConfirmed ? RecoveryCause::RestartConfirmed
                                                                                    : RecoveryCause::ConnectionDropped);
            break;
    }
}

// Follows the file from its current size, or takes what was appended to it
// since the last scan (at most its last 32768 bytes); false when there is
// nothing to examine.
bool ConsumeAppended(os::FileHandle file, const std::wstring& path, std::uint64_t size, std::string& block) {
    WatchState& w = monitorSession.watch;
    // A change of newest file starts over too: the new path is followed from its present end and
    // this scan yields no block.
    if (!w.logWatchStarted || !SamePath(path, w.watchedLogPath)) {
        // What the file held before this moment is never read.
        w.watchedLogPath = path;
        w.logReadOffset = size;
        w.logWatchStarted = true;
        LogActivity(
            L"Monitor de logs: observando arquivo local (somente novas linhas). Nenhum log e enviado ao Discord.");
        return false;
    }
    // Has to come before the subtraction below, which is unsigned and would turn a shrunken file
    // into a huge backlog.
    if (size < w.logReadOffset) {  // truncated or replaced: read it again from the start
        w.logReadOffset = 0;
        w.logDisconnectNoticeGiven = false;
    }
    if (size == w.logReadOffset) return false;
    // A backlog above 32768 bytes loses its oldest part: with offset 1000 and size 50000 the read
    // starts at 17232, skipping 16232 bytes. With size 5000 it starts at 1000 and takes all 4000.
    const std::uint64_t start = size - w.logReadOffset > kLargestBlock ? size - kLargestBlock : w.logReadOffset;
    block = os::ReadAt(file, start, static_cast<std::size_t>(size - start));
    w.logReadOffset = size;
    return true;
}

// The size and the bytes come from one open of the file: a size asked through
// the path can lag behind while FiveM holds the file open for writing.
bool ReadAppendedBlock(const std::wstring& path, std::string& block) {
    const os::OwnedFile file(os::OpenForSharedReading(path));
    if (!file) return false;
    const auto size = os::SizeOf(file.Get());
    // An unknown size counts as nothing to examine and leaves the followed path and offset as they
    // were for the next scan.
    return size && ConsumeAppended(file.Get(), path, *size, block);
}

}  // namespace

// Both application folders compete in one search by write time. A folder that gives no listing is
// skipped, and so is a file whose time is unknown.
std::wstring FindNewestFiveMLog() {
    const auto localAppData = os::EnvironmentVariable(L"LOCALAPPDATA");
    if (!localAppData) return std::wstring();
    const std::wstring fivem = JoinPath(*localAppData, L"FiveM");
    std::wstring best;
    std::optional<std::uint64_t> bestTime;
    for (const wchar_t* appFolder : {L"FiveM.app", L"FiveM Application Data"}) {
        const std::wstring folder = JoinPath(JoinPath(fivem, appFolder), L"logs");
        const auto entries = os::ListFolder(folder);
        if (!entries) continue;
        for (const os::FolderEntry& entry : *entries) {
            if (!entry.regularFile || !HasLogExtension(entry.name) || !HasLogName(entry.name)) continue;
            if (!entry.lastWriteTime) continue;
            // Strictly later wins: of two files of the same time the first found stays.
            if (!bestTime || *entry.lastWriteTime > *bestTime) {
                bestTime = entry.lastWriteTime;
                best = JoinPath(folder, entry.name);
            }
        }
    }
    return best;
}

void ForgetReportedRulePatterns() { reportedRulePatterns.clear(); }

void LogWatcherTick() {
    MonitorSession& s = monitorSession;
    if (!s.monitoringActive) return;
    const std::uint32_t now = os::TickCount32();
    // Tested before the folders are listed, so the ticks between two scans cost no file access.
    if (!ClaimIfDue(s.watch.lastLogScanTick, now, kScanIntervalMs)) return;
    const std::wstring path = FindNewestFiveMLog();
    if (path.empty()) return;
    std::string block;
    if (ReadAppendedBlock(path, block)) ActOnBlock(block, now);
}
