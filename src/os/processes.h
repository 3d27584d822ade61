// The system's process list and what can be asked of one process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "os/owned_handle.h"

namespace os {

struct ProcessEntry {
    std::uint32_t processId;
    std::wstring imageName;  // executable file name, without folder
};

// A tool-help snapshot of all processes into entries, in snapshot order, reusing
// the storage of the entries already there; false (and no entries) when it
// cannot be taken, no entries when it has no first entry.
bool SnapshotProcesses(std::vector<ProcessEntry>& entries);
std::uint32_t CurrentProcessId();
// Full Win32 image path (260-character buffer) of a process opened with limited
// query rights, into path; false when it cannot be opened or asked.
bool ProcessImagePath(std::uint32_t processId, std::wstring& path);

enum class ProcessHandle : std::uintptr_t {};  // zero: not opened

// A process opened to be watched while it runs: synchronise and limited query rights.
std::optional<ProcessHandle> OpenProcessToWatch(std::uint32_t processId);
// A process opened to be ended: synchronise, limited query and terminate rights.
std::optional<ProcessHandle> OpenProcessForTermination(std::uint32_t processId);
// The opened process's full Win32 image path (260-character buffer).
std::optional<std::wstring> ImagePathOf(ProcessHandle process);
// A wait with zero time-out still times out.
bool IsStillRunning(ProcessHandle process);
bool TerminateWithExitCode(ProcessHandle process, std::uint32_t exitCode);
void CloseProcess(ProcessHandle process);
// What the portable code holds an opened process in, so that it is closed on every path.
using OwnedProcess = OwnedHandle<ProcessHandle, CloseProcess>;

}  // namespace os
