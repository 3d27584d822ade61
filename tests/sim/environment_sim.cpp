// Simulated environment: variables, executable path and known folder as set by the test.
#include "os/environment.h"
#include "state.h"

namespace sim {

void SetEnvironmentVariable(const std::wstring& name, const std::optional<std::wstring>& value) {
    // An empty string keeps the variable set but empty, while nullopt removes it;
    // EnvironmentVariable reports the two differently.
    if (value) {
        detail::State().environment[name] = *value;
    } else {
        detail::State().environment.erase(name);
    }
}

void SetExecutablePath(const std::wstring& path) { detail::State().executablePath = path; }

void SetRoamingAppDataFolder(const std::optional<std::wstring>& folder) { detail::State().roamingFolder = folder; }

}  // namespace sim

namespace os {

std::optional<std::wstring> EnvironmentVariable(const std::wstring& name) {
    const auto& environment = sim::detail::State().environment;
    // Uses find so that reading a missing name does not create it.
    const auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
}

std::wstring ExecutablePath() { return sim::detail::State().executablePath; }

// Hands on a nullopt set through SetRoamingAppDataFolder, so callers can be tested without the
// folder.
std::optional<std::wstring> RoamingAppDataFolder() { return sim::detail::State().roamingFolder; }

}  // namespace os
