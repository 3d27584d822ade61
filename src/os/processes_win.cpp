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

std::optional<std::wstring> ProcessImagePath(std::uint32_t processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return std::nullopt;
    wchar_t path[260];
    DWORD length = 260;
    const BOOL ok = QueryFullProcessImageNameW(process, 0, path, &length);
    CloseHandle(process);
    if (!ok) return std::nullopt;
    return std::wstring(path, length);
}

}  // namespace os
