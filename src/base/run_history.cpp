#include "base/run_history.h"

#include <deque>
#include <optional>
#include <string>

#include "base/activity_log.h"
#include "base/data_dir.h"
#include "base/text.h"
#include "os/files.h"

namespace {

constexpr std::int64_t kDaySeconds = 86400;
constexpr std::int64_t kKeptSeconds = 30 * kDaySeconds;
// The old lines go once the oldest is a day past the 30, so the file is
// rewritten about once a day at most.
constexpr std::int64_t kTrimAfterSeconds = 31 * kDaySeconds;
// A file grown past this (a state that kept changing for weeks; a month of
// ordinary nights is some 100 KB) keeps only its newest lines up to kTrimmedBytes.
constexpr std::uint64_t kLargestFileBytes = 1024 * 1024;
constexpr std::uint64_t kTrimmedBytes = 512 * 1024;
// A trim that failed is tried again an hour later, not at every line.
constexpr std::int64_t kTrimRetrySeconds = 3600;
// What memory holds at most: lines waiting for the file, and the last day's entries.
constexpr std::size_t kLargestPending = 5000;
constexpr std::size_t kLargestRecent = 5000;

struct Keeper {
    std::vector<HistoryEntry> recent;
    std::optional<HistoryEntry> lastState;
    std::deque<HistoryEntry> pending;
    // The file may end inside a line (torn, or cut by a failed write): the next
    // write first ends it with a tab and a line end, which no line of the file
    // can end with, so that the fragment is never read and the new line stays whole.
    bool lineEndOwed = false;
    bool failureReported = false;
    std::optional<std::int64_t> oldestInFile;
    std::uint64_t fileBytes = 0;
    std::int64_t nextTrimInstant = 0;
};
Keeper keeper;

constexpr wchar_t kFileName[] = L"historico.tsv";

std::wstring HistoryPath() { return DataDir + L"\\" + kFileName; }

// The readable whole lines of the file; a last line without its line end is
// torn and left out, whatever it holds.
std::vector<HistoryEntry> ReadableLines(std::string_view bytes) {
    std::vector<HistoryEntry> entries;
    const std::size_t end = bytes.rfind('\n');
    if (end == std::string_view::npos) return entries;
    for (const std::string_view line : TextFileLines(bytes.substr(0, end + 1)))
        if (auto entry = ParseHistoryLine(line)) entries.push_back(std::move(*entry));
    return entries;
}

// The file's size and its last kLargestFileBytes at most, from the first line
// that begins in them: a file of any size costs one read of a bounded size.
struct FileTail {
    std::uint64_t size = 0;
    std::string bytes;
};
std::optional<FileTail> ReadFileTail() {
    const os::OwnedFile file(os::OpenForSharedReading(HistoryPath()));
    if (!file) return std::nullopt;
    const std::optional<std::uint64_t> size = os::SizeOf(file.Get());
    if (!size) return std::nullopt;
    const std::uint64_t start = *size > kLargestFileBytes ? *size - kLargestFileBytes : 0;
    FileTail tail{*size, os::ReadAt(file.Get(), start, static_cast<std::size_t>(*size - start))};
    if (tail.bytes.size() != *size - start) return std::nullopt;
    if (start > 0) {
        const std::size_t lineEnd = tail.bytes.find('\n');
        tail.bytes.erase(0, lineEnd == std::string::npos ? tail.bytes.size() : lineEnd + 1);
    }
    return tail;
}

// Keeps the entries of the day before now, after the last state noted before
// them, and at most kLargestRecent of all.
void DropOlderThanADay(std::vector<HistoryEntry>& entries, std::int64_t now) {
    std::size_t first = 0;
    while (first < entries.size() && entries[first].instant <= now - kDaySeconds) ++first;
    std::size_t carried = first;
    for (std::size_t i = first; i-- > 0;) {
        if (entries[i].isEvent) continue;
        carried = i;
        break;
    }
    const auto at = [&](std::size_t i) { return entries.begin() + static_cast<std::ptrdiff_t>(i); };
    if (carried < first) entries.erase(at(carried + 1), at(first));
    if (entries.size() - carried > kLargestRecent) carried = entries.size() - kLargestRecent;
    entries.erase(entries.begin(), at(carried));
}

bool FileIsListed() {
    const auto entries = os::ListFolder(DataDir);
    if (!entries) return true;  // cannot tell: assume the worst
    for (const os::FolderEntry& entry : *entries)
        if (entry.name == kFileName) return true;
    return false;
}

// The kept lines are written whole beside the file, which that copy then
// replaces in one step: a failure at any point leaves every line where it was.
void TrimFile(std::int64_t now) {
    const std::optional<FileTail> tail = ReadFileTail();
    std::vector<HistoryEntry> kept;
    if (tail)
        for (HistoryEntry& entry : ReadableLines(tail->bytes))
            if (entry.instant > now - kKeptSeconds) kept.push_back(std::move(entry));
    std::vector<std::string> lines;
    std::uint64_t size = 0;
    std::size_t first = kept.size();
    while (first > 0) {
        std::string line = FormatHistoryLine(kept[first - 1]);
        if (size + line.size() > kTrimmedBytes) break;
        size += line.size();
        lines.push_back(std::move(line));
        --first;
    }
    std::string text;
    text.reserve(size);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        text += *line;
    const std::wstring temporary = HistoryPath() + L".tmp";
    if (tail && os::WriteFileBytes(temporary, text).done && os::ReplaceFileWith(HistoryPath(), temporary).done) {
        keeper.fileBytes = text.size();
        keeper.oldestInFile = first < kept.size() ? std::optional(kept[first].instant) : std::nullopt;
        keeper.lineEndOwed = false;
        return;
    }
    os::RemoveFile(temporary);
    keeper.nextTrimInstant = now + kTrimRetrySeconds;
}

void TrimIfDue(std::int64_t now) {
    const bool old = keeper.oldestInFile && now - *keeper.oldestInFile > kTrimAfterSeconds;
    if ((!old && keeper.fileBytes <= kLargestFileBytes) || now < keeper.nextTrimInstant) return;
    TrimFile(now);
}

// Every waiting line, oldest first, one append each: a failure leaves the
// failed line and those after it waiting, and the lines before it written.
void WritePending(std::int64_t now) {
    if (DataDir.empty()) {
        keeper.pending.clear();
        return;
    }
    while (!keeper.pending.empty()) {
        const std::string line = (keeper.lineEndOwed ? "\t\r\n" : "") + FormatHistoryLine(keeper.pending.front());
        const os::FileWrite written = os::AppendFileBytes(HistoryPath(), line);
        if (!written.done) {
            keeper.lineEndOwed = true;
            if (!keeper.failureReported)
                LogActivity(L"Historico: falha ao gravar historico.tsv; a linha sera gravada depois e o "
                            L"monitoramento continua. " +
                            SystemErrorCause(written.error));
            keeper.failureReported = true;
            return;
        }
        keeper.lineEndOwed = false;
        keeper.fileBytes += line.size();
        if (!keeper.oldestInFile) keeper.oldestInFile = keeper.pending.front().instant;
        keeper.pending.pop_front();
    }
    keeper.failureReported = false;
    TrimIfDue(now);
}

void Append(bool isEvent, const wchar_t* name, std::wstring_view detail) {
    const HistoryStamp now = HistoryStampNow();
    HistoryEntry entry{now.time, now.instant, isEvent, name, HistoryDetail(detail)};
    if (!isEvent) keeper.lastState = entry;
    keeper.recent.push_back(entry);
    DropOlderThanADay(keeper.recent, now.instant);
    if (keeper.pending.size() == kLargestPending) keeper.pending.pop_front();
    keeper.pending.push_back(std::move(entry));
    WritePending(now.instant);
}

}  // namespace

void NoteRunState(RunState state, std::wstring_view reason) {
    const wchar_t* name = HistoryName(state);
    // The history begins with the first monitoring run.
    if (!keeper.lastState && state == RunState::MonitoringOff) return;
    if (keeper.lastState && keeper.lastState->name == name && keeper.lastState->detail == HistoryDetail(reason)) return;
    Append(false, name, reason);
}

void NoteRunEvent(RunEvent event, std::wstring_view detail) { Append(true, HistoryName(event), detail); }

void OpenRunHistory() {
    keeper = Keeper{};
    if (DataDir.empty()) return;
    const std::int64_t now = HistoryStampNow().instant;
    const std::optional<FileTail> tail = ReadFileTail();
    if (tail) {
        keeper.fileBytes = tail->size;
        keeper.lineEndOwed = tail->size > 0 && (tail->bytes.empty() || tail->bytes.back() != '\n');
        std::vector<HistoryEntry> entries = ReadableLines(tail->bytes);
        if (!entries.empty()) keeper.oldestInFile = entries.front().instant;
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            if (entry->isEvent) continue;
            keeper.lastState = *entry;
            break;
        }
        DropOlderThanADay(entries, now);
        keeper.recent = std::move(entries);
    } else {
        // A file that is there but cannot be read may end inside a line.
        keeper.lineEndOwed = FileIsListed();
    }
    TrimIfDue(now);
    // The program was not running since that state: nothing was watched.
    NoteRunState(RunState::MonitoringOff);
}

void CloseRunHistory() {
    NoteRunState(RunState::MonitoringOff);
    WritePending(HistoryStampNow().instant);
}

std::vector<HistoryEntry> RecentRunHistory(std::int64_t now) {
    std::vector<HistoryEntry> recent = keeper.recent;
    DropOlderThanADay(recent, now);
    return recent;
}

void ForgetRunHistory() { keeper = Keeper{}; }
