// The simulated machine's state, its reset and its fault plans.
#include <filesystem>
#include <random>
#include <system_error>

#include "state.h"

namespace fs = std::filesystem;

namespace sim {
namespace detail {

// Never destroyed: the program's own globals (the handles the session holds)
// may still close handles on it while the process ends, after the clean-up below.
Machine& machine = *new Machine;

Machine& State() { return machine; }

bool ShouldFail(Fault fault) {
    auto found = State().faults.find(fault);
    if (found == State().faults.end()) return false;
    FaultPlan& plan = found->second;
    if (plan.triggered) return plan.fromThenOn;
    if (--plan.callsLeft > 0) return false;
    plan.triggered = true;
    return true;
}

// The machine lives in one real folder: its temporary folder and, beside it,
// "elsewhere", which stands for the rest of the disk.
fs::path MachineFolder() { return fs::path(State().tempFolder).parent_path(); }

std::string HostPath(const std::wstring& path) {
    std::wstring host = path;
#ifndef _WIN32
    for (wchar_t& c : host)
        if (c == L'\\') c = L'/';
#endif
    const fs::path normal = fs::path(host).lexically_normal();
    // A path outside the temporary folder ("\vrq.log" with an empty DataDir, a
    // "C:\Jogos" name) goes elsewhere: no test, however wrong the program,
    // reads or writes the real machine.
    if (State().tempFolder.empty()) return normal.string();
    const fs::path inside = normal.lexically_relative(MachineFolder());
    if (!inside.empty() && *inside.begin() != "..") return normal.string();
    return (MachineFolder() / "elsewhere" / normal.relative_path()).lexically_normal().string();
}

bool IsLocked(const std::wstring& path) { return State().lockedFiles.count(HostPath(path)) != 0; }

}  // namespace detail

namespace {

using detail::State;

void RemoveTempFolder() {
    if (State().tempFolder.empty()) return;
    std::error_code ignored;
    fs::remove_all(detail::MachineFolder(), ignored);
}

std::wstring MakeTempFolder() {
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    for (;;) {
        const fs::path candidate = base / ("vrq-sim-" + std::to_string(random()));
        std::error_code error;
        if (!fs::create_directory(candidate, error)) continue;
        fs::create_directory(candidate / "elsewhere", error);
        fs::create_directory(candidate / "temp", error);
        return (candidate / "temp").wstring();
    }
}

struct CleanUpAtExit {
    ~CleanUpAtExit() { RemoveTempFolder(); }
} cleanUpAtExit;

}  // namespace

void Reset() {
    RemoveTempFolder();
    State() = detail::Machine{};
    detail::ResetNetwork();
    State().tempFolder = MakeTempFolder();
}

void FailCall(Fault fault, int nth, bool fromThenOn) {
    State().faults[fault] = detail::FaultPlan{nth, fromThenOn, false};
}

void StopFailing(Fault fault) { State().faults.erase(fault); }

}  // namespace sim
