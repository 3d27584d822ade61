// Starting Discord or Steam before FiveM: the installed executable (Steam),
// the application's protocol, then the usual folders.
#pragma once

#include <string>

// True when a start was requested or the application already runs.
bool LaunchDependency(const std::wstring& exeName, const std::wstring& protocolUrl, const std::wstring& relativePath);
// Full path of an existing Steam executable, or empty.
std::wstring FindSteamExecutable();
