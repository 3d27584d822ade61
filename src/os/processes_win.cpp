// Windows: tool-help snapshots and limited-rights process queries.
#include "os/processes.h"

#include <windows.h>
#include <tlhelp32.h>

namespace os {

std::optional<std::vector<ProcessEntry>> SnapshotProcesses() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<ProcessEntry> entries;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        entries.push_back(ProcessEntry{entry.th32ProcessID, entry.szExeFile});
    CloseHandle(snapshot);
    return entries;
}

std::uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

namespace {

HANDLE Native(ProcessHandle process) { return reinterpret_cast<HANDLE>(process); }

std::optional<std::wstring> QueryImagePath(HANDLE process) {
    wchar_t path[260];
    DWORD length = 260;
    if (!QueryFullProcessImageNameW(process, 0, path, &length)) return std::nullopt;
    return std::wstring(path, length);
}

}  // namespace

std::optional<std::wstring> ProcessImagePath(std::uint32_t processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return std::nullopt;
    auto path = QueryImagePath(process);
    CloseHandle(process);
    return path;
}

std::optional<ProcessHandle> OpenProcessForTermination(std::uint32_t processId) {
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, processId);
    if (!process) return std::nullopt;
    return reinterpret_cast<ProcessHandle>(process);
}

std::optional<std::wstring> ImagePathOf(ProcessHandle process) { return QueryImagePath(Native(process)); }

bool IsStillRunning(ProcessHandle process) { return WaitForSingleObject(Native(process), 0) == WAIT_TIMEOUT; }

bool TerminateWithExitCode(ProcessHandle process, std::uint32_t exitCode) {
    return TerminateProcess(Native(process), exitCode) != FALSE;
}

void CloseProcess(ProcessHandle process) { CloseHandle(Native(process)); }

}  // namespace os
