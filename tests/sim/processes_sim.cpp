// Simulated processes and top-level windows.
#include <algorithm>

#include "os/processes.h"
#include "os/window_list.h"
#include "state.h"

using sim::detail::ShouldFail;
using sim::detail::State;

namespace sim {

std::uint32_t AddProcess(const std::wstring& imageName, const std::wstring& imagePath) {
    const std::uint32_t id = State().nextProcessId++;
    State().processes.push_back({{id, imageName}, imagePath.empty() ? L"C:\\Jogos\\FiveM\\" + imageName : imagePath});
    return id;
}

void RemoveProcess(std::uint32_t processId) {
    auto& all = State().processes;
    all.erase(std::remove_if(all.begin(), all.end(), [&](const auto& p) { return p.entry.processId == processId; }),
              all.end());
}

void RemoveProcessesNamed(const std::wstring& imageName) {
    auto& all = State().processes;
    all.erase(std::remove_if(all.begin(), all.end(), [&](const auto& p) { return p.entry.imageName == imageName; }),
              all.end());
}

void SetOwnProcessId(std::uint32_t processId) { State().ownProcessId = processId; }

const std::vector<Termination>& Terminations() { return State().terminations; }

int OpenProcessHandles() { return State().openProcessHandles; }

void SetWindowAnswers(os::WindowHandle window, bool answers) {
    if (answers) {
        State().silentWindows.erase(window);
    } else {
        State().silentWindows.insert(window);
    }
}

int WindowQuestions() { return State().windowQuestions; }
std::uint32_t LastWindowQuestionTimeout() { return State().lastQuestionTimeout; }

namespace {

detail::Machine::Window* FindWindow(os::WindowHandle window) {
    for (auto& w : State().windows)
        if (w.window.handle == window) return &w;
    return nullptr;
}

}  // namespace

void SetWindowTitle(os::WindowHandle window, const std::wstring& title) { FindWindow(window)->title = title; }

void AddChildControl(os::WindowHandle window, const std::wstring& className, const std::wstring& text) {
    FindWindow(window)->children.push_back({className, text});
}

os::WindowHandle AddWindow(std::uint32_t ownerProcessId, int clientWidth, int clientHeight, bool visible, bool iconic) {
    const os::WindowHandle handle = State().nextWindow++;
    State().windows.push_back({{handle, visible, iconic, ownerProcessId}, {clientWidth, clientHeight}, L"", {}});
    return handle;
}

void RemoveWindow(os::WindowHandle window) {
    auto& all = State().windows;
    all.erase(std::remove_if(all.begin(), all.end(), [&](const auto& w) { return w.window.handle == window; }),
              all.end());
}

}  // namespace sim

namespace os {

std::optional<std::vector<ProcessEntry>> SnapshotProcesses() {
    if (ShouldFail(sim::Fault::SnapshotProcesses)) return std::nullopt;
    std::vector<ProcessEntry> entries;
    for (const auto& p : State().processes)
        entries.push_back(p.entry);
    return entries;
}

std::uint32_t CurrentProcessId() { return State().ownProcessId; }

std::optional<std::wstring> ProcessImagePath(std::uint32_t processId) {
    if (ShouldFail(sim::Fault::ProcessImagePath)) return std::nullopt;
    for (const auto& p : State().processes)
        if (p.entry.processId == processId) return p.imagePath;
    return std::nullopt;
}

namespace {

const sim::detail::Machine::Process* FindProcess(std::uint32_t processId) {
    for (const auto& p : State().processes)
        if (p.entry.processId == processId) return &p;
    return nullptr;
}

}  // namespace

// A handle is the process id itself; it stays usable after the process is gone.
std::optional<ProcessHandle> OpenProcessForTermination(std::uint32_t processId) {
    const auto* p = FindProcess(processId);
    if (ShouldFail(sim::Fault::OpenProcessForTermination) || !p) return std::nullopt;
    ++State().openProcessHandles;
    if (ShouldFail(sim::Fault::ProcessEndsOnceOpened)) {
        State().exitedWhileOpen[processId] = p->imagePath;
        sim::RemoveProcess(processId);
    }
    return ProcessHandle{processId};
}

std::optional<std::wstring> ImagePathOf(ProcessHandle process) {
    const std::uint32_t id = static_cast<std::uint32_t>(process);
    const auto* p = FindProcess(id);
    if (ShouldFail(sim::Fault::ImagePathOf)) return std::nullopt;
    if (p) return p->imagePath;
    const auto exited = State().exitedWhileOpen.find(id);
    if (exited != State().exitedWhileOpen.end()) return exited->second;
    return std::nullopt;
}

bool IsStillRunning(ProcessHandle process) { return FindProcess(static_cast<std::uint32_t>(process)) != nullptr; }

bool TerminateWithExitCode(ProcessHandle process, std::uint32_t exitCode) {
    const auto* p = FindProcess(static_cast<std::uint32_t>(process));
    if (ShouldFail(sim::Fault::TerminateWithExitCode) || !p) return false;
    State().terminations.push_back({p->entry.processId, p->entry.imageName, exitCode});
    sim::RemoveProcess(p->entry.processId);
    return true;
}

void CloseProcess(ProcessHandle process) {
    --State().openProcessHandles;
    State().exitedWhileOpen.erase(static_cast<std::uint32_t>(process));
}

bool WindowAnswers(WindowHandle window, std::uint32_t timeoutMs) {
    ++State().windowQuestions;
    State().lastQuestionTimeout = timeoutMs;
    // As on Windows, no answer comes from a window that does not exist.
    return WindowExists(window) && State().silentWindows.count(window) == 0;
}

std::wstring WindowTitle(WindowHandle window) {
    for (const auto& w : State().windows)
        if (w.window.handle == window) return w.title;
    return std::wstring();
}

std::vector<ChildControl> DescendantControls(WindowHandle window) {
    for (const auto& w : State().windows)
        if (w.window.handle == window) return w.children;
    return {};
}

std::vector<TopWindow> TopLevelWindows() {
    std::vector<TopWindow> windows;
    for (const auto& w : State().windows)
        windows.push_back(w.window);
    return windows;
}

bool WindowExists(WindowHandle window) {
    for (const auto& w : State().windows)
        if (w.window.handle == window) return true;
    return false;
}

std::optional<ClientSize> WindowClientSize(WindowHandle window) {
    for (const auto& w : State().windows)
        if (w.window.handle == window) return w.size;
    return std::nullopt;
}

}  // namespace os
