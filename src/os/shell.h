// Starting other programs and protocols through the Windows shell.
#pragma once

#include <cstdint>
#include <string>

namespace os {

struct ShellOutcome {
    bool accepted;
    std::uint32_t error;  // the thread's last error when refused, 0 when accepted
};

// Hands the URL to %windir%\explorer.exe as its parameters, synchronously and
// without error boxes, as if typed into the Run box.
ShellOutcome OpenUrlViaExplorer(const std::wstring& url);
// The shell's plain "open" of a file or protocol, owned by the main window, no
// working directory, normal window; returns the shell's result value
// (greater than 32 when the start was accepted).
std::intptr_t ShellOpen(const std::wstring& file, const std::wstring& parameters);
// Whether the file system reports an entry at the path (an error counts as no).
bool PathExists(const std::wstring& path);
// Copies a file to a path where none exists yet; never overwrites. False on failure.
bool CopyFileIfMissing(const std::wstring& from, const std::wstring& to);

}  // namespace os
