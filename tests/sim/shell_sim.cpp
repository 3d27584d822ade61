// Simulated shell and registry: requests are recorded and answered as scripted.
#include "os/registry.h"
#include "os/shell.h"
#include "state.h"

using sim::detail::HostPath;
using sim::detail::State;

namespace sim {

const std::vector<ShellCall>& ShellCalls() { return State().shellCalls; }
void SetExplorerOutcome(const os::ShellOutcome& outcome) { State().explorerOutcome = outcome; }
void SetShellOpenResult(const std::wstring& file, std::intptr_t result) { State().shellResults[file] = result; }
void SetShellHandler(std::function<void(const ShellCall&)> handler) { State().shellHandler = std::move(handler); }

// No text removes the entry, while an empty text is stored as a value of its own;
// ReadUserRegistryString tells the two apart.
void SetUserRegistryString(const std::wstring& key, const std::wstring& value,
                           const std::optional<std::wstring>& text) {
    if (text) {
        State().registry[key + L"|" + value] = *text;
    } else {
        State().registry.erase(key + L"|" + value);
    }
}

}  // namespace sim

namespace {

void Record(const sim::ShellCall& call) {
    // Stored before the handler runs, so a handler that looks at ShellCalls already finds this
    // request there.
    State().shellCalls.push_back(call);
    if (State().shellHandler) State().shellHandler(call);
}

}  // namespace

namespace os {

ShellOutcome OpenUrlViaExplorer(const std::wstring& url) {
    Record({true, url, L""});
    // Read after Record, so a handler can still change the outcome of the request it is handling.
    // ShellOpen looks up its result in the same order.
    return State().explorerOutcome;
}

std::intptr_t ShellOpen(const std::wstring& file, const std::wstring& parameters) {
    Record({false, file, parameters});
    const auto found = State().shellResults.find(file);
    // A file without a scripted result counts as accepted with 42; the lookup is by the exact file
    // text, and the parameters play no part.
    return found == State().shellResults.end() ? 42 : found->second;
}

bool PathExists(const std::wstring& path) { return sim::FileExists(path); }

bool CopyFileIfMissing(const std::wstring& from, const std::wstring& to) {
    // The fault check comes first, so the call counts towards a planned failure even when the
    // target already exists. An existing target is left untouched and gives false, as does a
    // source that can't be read.
    if (sim::detail::ShouldFail(sim::Fault::CopyFileIfMissing) || sim::FileExists(to)) return false;
    const auto bytes = sim::FileBytes(from);
    if (!bytes) return false;
    sim::PutFile(to, *bytes);
    return true;
}

std::optional<std::wstring> ReadUserRegistryString(const std::wstring& key, const std::wstring& value) {
    const auto found = State().registry.find(key + L"|" + value);
    if (found == State().registry.end()) return std::nullopt;
    return found->second;
}

}  // namespace os
