// Simulated processes and top-level windows.
#include <algorithm>
#include <utility>

#include "os/processes.h"
#include "os/window_list.h"
#include "state.h"

using sim::detail::ShouldFail;
using sim::detail::State;

namespace {

// Handles are never reused, not even by the next machine, as on a real system a
// handle's value comes back only after its reuse counter has gone round
// (sim::ReuseWindowHandle does that on purpose).
std::uintptr_t nextWindow = 0x100;

// Windows are kept in the order they were added, which is the order of their handles.
sim::detail::Machine::Window* FindWindow(os::WindowHandle window) {
    // The binary search relies on the windows being sorted by ascending handle, so whatever adds
    // to the list has to keep that order. The pointer returned below points into the vector and is
    // good only until a window is added or removed.
    auto& all = State().windows;
    const auto found = std::lower_bound(all.begin(), all.end(), window,
                                        [](const auto& w, os::WindowHandle h) { return w.handle < h; });
    // lower_bound gives the first handle not below the one asked for, so equality still has to be
    // checked: with 0x100 and 0x102 in the list, a search for 0x101 lands on 0x102 and must yield
    // null.
    return found != all.end() && found->handle == window ? &*found : nullptr;
}

}  // namespace

namespace sim {

namespace {

// The id comes from the caller and may have been used before; the serial is fresh for each start
// and is what tells two processes with the same id apart. An empty path becomes the default folder
// plus the image name.
void StartProcess(std::uint32_t id, const std::wstring& imageName, const std::wstring& imagePath) {
    State().processes.push_back({{id, imageName},
                                 imagePath.empty() ? L"C:\\Jogos\\FiveM\\" + imageName : imagePath,
                                 State().nextProcessSerial++});
}

}  // namespace

std::uint32_t AddProcess(const std::wstring& imageName, const std::wstring& imagePath) {
    const std::uint32_t id = State().nextProcessId++;
    StartProcess(id, imageName, imagePath);
    return id;
}

// The old process and its windows go first, so the id belongs to one process at a time. The
// newcomer gets a new serial, so handles opened to the old one don't resolve to it.
void ReuseProcessId(std::uint32_t processId, const std::wstring& imageName, const std::wstring& imagePath) {
    RemoveProcess(processId);
    StartProcess(processId, imageName, imagePath);
}

// Takes the id by value, so a caller may pass one read from an entry that is erased here. Open
// handles are left in place until CloseProcess, and an unknown id simply removes nothing.
void RemoveProcess(std::uint32_t processId) {
    auto& all = State().processes;
    all.erase(std::remove_if(all.begin(), all.end(), [&](const auto& p) { return p.entry.processId == processId; }),
              all.end());
    // The process's windows end with it. remove_if keeps the remaining ones in their relative
    // order, which the search in FindWindow needs.
    auto& windows = State().windows;
    windows.erase(
        std::remove_if(windows.begin(), windows.end(), [&](const auto& w) { return w.ownerProcessId == processId; }),
        windows.end());
}

void RemoveProcessesNamed(const std::wstring& imageName) {
    // The ids are collected first because RemoveProcess erases from the very vector this loop
    // walks. Names are compared exactly, including case.
    std::vector<std::uint32_t> ending;
    for (const auto& p : State().processes)
        if (p.entry.imageName == imageName) ending.push_back(p.entry.processId);
    for (const std::uint32_t processId : ending)
        RemoveProcess(processId);
}

void SetOwnProcessId(std::uint32_t processId) { State().ownProcessId = processId; }

const std::vector<Termination>& Terminations() { return State().terminations; }

namespace {

// Counts the entries of one kind in the handle table, each match adding 1. An entry leaves the
// table through CloseProcess and not when its process ends, so a handle left open still shows up
// here.
int OpenHandles(bool watch) {
    int count = 0;
    for (const auto& [handle, state] : State().processHandles)
        count += state.watch == watch;
    return count;
}

}  // namespace

int OpenProcessHandles() { return OpenHandles(false); }

int HeldProcessHandles() { return OpenHandles(true); }

void RefuseProcessWatch(bool refuse) { State().refuseProcessWatch = refuse; }

int Snapshots() { return State().snapshots; }

void AfterNextSnapshot(std::function<void()> change) { State().afterNextSnapshot = std::move(change); }

int WindowEnumerations() { return State().windowEnumerations; }

// Silence is kept as a set of handles apart from the window records, so it can be set before or
// after other properties and doesn't require the window to exist.
void SetWindowAnswers(os::WindowHandle window, bool answers) {
    if (answers) {
        State().silentWindows.erase(window);
    } else {
        State().silentWindows.insert(window);
    }
}

int WindowQuestions() { return State().windowQuestions; }
std::uint32_t LastWindowQuestionTimeout() { return State().lastQuestionTimeout; }

// The window must exist, since the result of the lookup is used without a null check. The same
// holds for AddChildControl and SetWindowShown.
void SetWindowTitle(os::WindowHandle window, const std::wstring& title) { FindWindow(window)->title = title; }

void AddChildControl(os::WindowHandle window, const std::wstring& className, const std::wstring& text) {
    FindWindow(window)->children.push_back({className, text});
}

os::WindowHandle AddWindow(std::uint32_t ownerProcessId, int clientWidth, int clientHeight, bool visible, bool iconic) {
    const auto handle = static_cast<os::WindowHandle>(nextWindow++);
    // Appending is enough to keep the list sorted, because nextWindow only grows.
    State().windows.push_back({handle, {visible, iconic}, ownerProcessId, {clientWidth, clientHeight}, L"", {}});
    return handle;
}

void ReuseWindowHandle(os::WindowHandle window, std::uint32_t ownerProcessId, int clientWidth, int clientHeight) {
    RemoveWindow(window);
    auto& all = State().windows;
    // Finds the place that keeps the list sorted. With 0x100, 0x101 and 0x102, reusing 0x101
    // leaves 0x100 and 0x102 after the removal; the search stops at 0x102 and the new window goes
    // in before it.
    const auto at = std::lower_bound(all.begin(), all.end(), window,
                                     [](const auto& w, os::WindowHandle h) { return w.handle < h; });
    all.insert(at, {window, {true, false}, ownerProcessId, {clientWidth, clientHeight}, L"", {}});
    // RemoveWindow leaves the silent mark behind, so without this the new window would inherit the
    // old one's silence.
    State().silentWindows.erase(window);
}

void SetWindowShown(os::WindowHandle window, bool visible, bool iconic) {
    FindWindow(window)->shown = {visible, iconic};
}

int WindowOwnerQuestions() { return State().windowOwnerQuestions; }

void RemoveWindow(os::WindowHandle window) {
    auto& all = State().windows;
    all.erase(std::remove_if(all.begin(), all.end(), [&](const auto& w) { return w.handle == window; }), all.end());
}

}  // namespace sim

namespace os {

// Reuses the entries' strings as the real snapshot does.
bool SnapshotProcesses(std::vector<ProcessEntry>& entries) {
    // Counted before the fault check, so failed snapshots are included.
    ++State().snapshots;
    if (ShouldFail(sim::Fault::SnapshotProcesses)) {
        entries.clear();
        return false;
    }
    const auto& all = State().processes;
    // Resizing keeps the entries already there, so assign below can write into their existing
    // string buffers.
    entries.resize(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        entries[i].processId = all[i].entry.processId;
        entries[i].imageName.assign(all[i].entry.imageName);
    }
    // The hook is taken out before it runs, so it fires once and may itself set the next one. The
    // entries are already filled, so what it changes isn't in this snapshot. A failed snapshot
    // returns earlier and leaves the hook waiting.
    if (auto change = std::exchange(State().afterNextSnapshot, nullptr)) change();
    return true;
}

std::uint32_t CurrentProcessId() { return State().ownProcessId; }

namespace {

const sim::detail::Machine::Process* FindProcess(std::uint32_t processId) {
    for (const auto& p : State().processes)
        if (p.entry.processId == processId) return &p;
    return nullptr;
}

// The process a handle was opened to, while it runs.
const sim::detail::Machine::Process* ProcessOf(ProcessHandle process) {
    const auto handle = State().processHandles.find(process);
    if (handle == State().processHandles.end()) return nullptr;
    // Matches the serial, not the id. If id 1000 had serial 1 and was reused with serial 2, a
    // handle opened to the first finds nothing here, even though a process 1000 is running.
    for (const auto& p : State().processes)
        if (p.serial == handle->second.serial) return &p;
    return nullptr;
}

std::optional<ProcessHandle> Open(std::uint32_t processId, bool watch) {
    const auto* p = FindProcess(processId);
    if (!p) return std::nullopt;
    const auto handle = static_cast<ProcessHandle>(State().nextProcessHandle++);
    // The image path is copied into the handle's entry, so ImagePathOf can answer after the
    // process has been removed.
    State().processHandles[handle] = {p->serial, watch, p->imagePath};
    return handle;
}

}  // namespace

bool ProcessImagePath(std::uint32_t processId, std::wstring& path) {
    if (ShouldFail(sim::Fault::ProcessImagePath)) return false;
    const auto* p = FindProcess(processId);
    if (!p) return false;
    path.assign(p->imagePath);
    return true;
}

// A handle names one process, not its id; it stays usable after the process is gone.
std::optional<ProcessHandle> OpenProcessToWatch(std::uint32_t processId) {
    // This refusal lasts until it is switched off, unlike a planned fault that counts calls, and
    // it doesn't affect opening for termination.
    if (State().refuseProcessWatch) return std::nullopt;
    return Open(processId, true);
}

std::optional<ProcessHandle> OpenProcessForTermination(std::uint32_t processId) {
    if (ShouldFail(sim::Fault::OpenProcessForTermination)) return std::nullopt;
    const auto handle = Open(processId, false);
    // The process exits right after the open; the handle still names its image.
    if (handle && ShouldFail(sim::Fault::ProcessEndsOnceOpened)) sim::RemoveProcess(processId);
    return handle;
}

std::optional<std::wstring> ImagePathOf(ProcessHandle process) {
    const auto handle = State().processHandles.find(process);
    // The fault is asked for first, so the call counts towards a planned failure even when the
    // handle is unknown.
    if (ShouldFail(sim::Fault::ImagePathOf) || handle == State().processHandles.end()) return std::nullopt;
    return handle->second.imagePath;
}

bool IsStillRunning(ProcessHandle process) { return ProcessOf(process) != nullptr; }

bool TerminateWithExitCode(ProcessHandle process, std::uint32_t exitCode) {
    const auto* p = ProcessOf(process);
    if (ShouldFail(sim::Fault::TerminateWithExitCode) || !p) return false;
    // Recorded before the removal, because p points into the process list and no longer refers to
    // this process afterwards. The handle itself stays open until CloseProcess.
    State().terminations.push_back({p->entry.processId, p->entry.imageName, exitCode});
    sim::RemoveProcess(p->entry.processId);
    return true;
}

void CloseProcess(ProcessHandle process) { State().processHandles.erase(process); }

bool WindowAnswers(WindowHandle window, std::uint32_t timeoutMs) {
    // The question and its timeout are recorded whatever the answer; nothing here waits for the
    // timeout to pass.
    ++State().windowQuestions;
    State().lastQuestionTimeout = timeoutMs;
    // As on Windows, no answer comes from a window that does not exist.
    return WindowExists(window) && State().silentWindows.count(window) == 0;
}

std::wstring WindowTitle(WindowHandle window) {
    const auto* w = FindWindow(window);
    return w ? w->title : std::wstring();
}

std::vector<ChildControl> DescendantControls(WindowHandle window) {
    const auto* w = FindWindow(window);
    return w ? w->children : std::vector<ChildControl>{};
}

void TopLevelWindows(std::vector<WindowHandle>& windows) {
    ++State().windowEnumerations;
    windows.clear();
    for (const auto& w : State().windows)
        windows.push_back(w.handle);
}

ShowState WindowShowState(WindowHandle window) {
    const auto* w = FindWindow(window);
    return w ? w->shown : ShowState{false, false};
}

// Returns 0 for a window that doesn't exist; the question is counted all the same.
std::uint32_t WindowOwnerProcessId(WindowHandle window) {
    ++State().windowOwnerQuestions;
    const auto* w = FindWindow(window);
    return w ? w->ownerProcessId : 0;
}

bool WindowExists(WindowHandle window) { return FindWindow(window) != nullptr; }

std::optional<ClientSize> WindowClientSize(WindowHandle window) {
    const auto* w = FindWindow(window);
    if (!w) return std::nullopt;
    return w->size;
}

}  // namespace os
