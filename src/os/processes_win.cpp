// Windows: tool-help snapshots, limited-rights process queries and process handles.
#include "os/processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include "os/native_handles_win.h"

namespace os {

// Puts Win32 process calls behind the portable types of the header. A process is reached in two
// ways: by id, where ProcessImagePath opens and closes a handle within the call, or by
// ProcessHandle, where Open passes the handle on and CloseProcess must end it. Both ways read the
// path through QueryImagePath. The snapshot overwrites the entries in place and counts them, so
// the strings of an earlier call keep their buffers.
bool SnapshotProcesses(std::vector<ProcessEntry>& entries) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        entries.clear();
        return false;
    }
    std::size_t count = 0;
    PROCESSENTRY32W entry;
    // Process32FirstW fails unless the structure's size is filled in first.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (count == entries.size()) entries.emplace_back();
        entries[count].processId = entry.th32ProcessID;
        entries[count].imageName.assign(entry.szExeFile);
        ++count;
    }
    // Drops what a longer earlier list left behind: with 200 entries before and 180 now, the last
    // 20 go.
    entries.resize(count);
    CloseHandle(snapshot);
    return true;
}

std::uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

namespace {

bool QueryImagePath(HANDLE process, std::wstring& path) {
    wchar_t buffer[260];
    // Goes in as the buffer's size in characters and comes back as the path's length without its
    // terminator.
    DWORD length = 260;
    if (!QueryFullProcessImageNameW(process, 0, buffer, &length)) return false;
    path.assign(buffer, length);
    return true;
}

std::optional<ProcessHandle> Open(DWORD rights, std::uint32_t processId) {
    HANDLE process = OpenProcess(rights, FALSE, processId);
    if (!process) return std::nullopt;
    return PortableProcess(process);
}

}  // namespace

bool ProcessImagePath(std::uint32_t processId, std::wstring& path) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return false;
    const bool read = QueryImagePath(process, path);
    CloseHandle(process);
    return read;
}

std::optional<ProcessHandle> OpenProcessToWatch(std::uint32_t processId) {
    return Open(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, processId);
}

std::optional<ProcessHandle> OpenProcessForTermination(std::uint32_t processId) {
    return Open(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, processId);
}

std::optional<std::wstring> ImagePathOf(ProcessHandle process) {
    std::wstring path;
    if (!QueryImagePath(NativeProcess(process), path)) return std::nullopt;
    return path;
}

// A process handle is signalled once the process has ended. The wait needs the SYNCHRONIZE right,
// which both open functions ask for.
bool IsStillRunning(ProcessHandle process) { return WaitForSingleObject(NativeProcess(process), 0) == WAIT_TIMEOUT; }

// Success means the termination has begun; the process may still show as running for a moment.
bool TerminateWithExitCode(ProcessHandle process, std::uint32_t exitCode) {
    return TerminateProcess(NativeProcess(process), exitCode) != FALSE;
}

void CloseProcess(ProcessHandle process) { CloseHandle(NativeProcess(process)); }

}  // namespace os
