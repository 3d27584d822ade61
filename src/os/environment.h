// What the process learns about where it runs: variables, its own path, known folders.
#pragma once

#include <optional>
#include <string>

namespace os {

// The variable's value (possibly empty), or nothing when it is not set.
std::optional<std::wstring> EnvironmentVariable(const std::wstring& name);
// Full path of the running executable, read into a 260-character buffer; empty on failure.
std::wstring ExecutablePath();
// The current user's roaming application-data folder, or nothing when the shell cannot give it.
std::optional<std::wstring> RoamingAppDataFolder();

}  // namespace os
