// The simulated machine's state, its reset and its fault plans.
#include <filesystem>
#include <random>
#include <system_error>

#include "state.h"

namespace fs = std::filesystem;

namespace sim {
namespace detail {

// Defined before the clean-up below, so it is destroyed after it.
Machine machine;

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

std::string HostPath(const std::wstring& path) {
    std::wstring host = path;
#ifndef _WIN32
    for (wchar_t& c : host)
        if (c == L'\\') c = L'/';
#endif
    return fs::path(host).lexically_normal().string();
}

bool IsLocked(const std::wstring& path) { return State().lockedFiles.count(HostPath(path)) != 0; }

}  // namespace detail

namespace {

using detail::State;

void RemoveTempFolder() {
    if (State().tempFolder.empty()) return;
    std::error_code ignored;
    fs::remove_all(fs::path(detail::HostPath(State().tempFolder)), ignored);
}

std::wstring MakeTempFolder() {
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    for (;;) {
        const fs::path candidate = base / ("vrq-sim-" + std::to_string(random()));
        std::error_code error;
        if (fs::create_directory(candidate, error)) return candidate.wstring();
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

}  // namespace sim
