// Shared state of the simulated machine, for the sim's own files only.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <set>
#include <stop_token>
#include <string>

#include "os/files.h"
#include "os/processes.h"
#include "os/server_probe.h"
#include "os/window_reading.h"

#include "sim.h"

namespace sim::detail {

struct FaultPlan {
    int callsLeft = 0;  // the call at which it fails (1 = the next)
    bool fromThenOn = false;
    bool triggered = false;
};

struct Machine {
    std::uint64_t tick = 1000;
    os::CivilTime localTime{2025, 3, 7, 9, 5, 3, 0};
    os::CivilTime utcTime{2025, 3, 7, 12, 5, 3, 0};
    bool wallClockRuns = false;
    std::wstring tempFolder;
    std::set<std::string> lockedFiles;
    std::set<std::string> filesWithoutTime;
    // Whole seconds, so that file times set from it compare as set on every system.
    std::filesystem::file_time_type fileTimeBase =
        std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now());
    std::map<os::FileHandle, std::wstring> openFiles;
    std::uintptr_t nextFile = 1;
    std::map<std::wstring, std::wstring> environment;
    std::wstring executablePath;
    std::optional<std::wstring> roamingFolder;
    std::map<int, Control> controls;
    std::vector<os::WindowHandle> hideRequests;
    std::vector<os::WindowHandle> repaintRequests;
    std::vector<std::wstring> panelMessages;
    int panelShowRequests = 0;
    std::deque<os::BoxAnswer> answers;
    std::vector<ShownBox> shownBoxes;
    std::function<void()> whileBoxIsOpen;
    std::map<Fault, FaultPlan> faults;
    std::string user = "player";
    std::uint32_t ownProcessId = 4242;
    std::uint32_t nextProcessId = 1000;
    struct Process {
        os::ProcessEntry entry;
        std::wstring imagePath;
        std::uint64_t serial;  // this process among all, its id may be taken again later
    };
    std::vector<Process> processes;
    std::uint64_t nextProcessSerial = 1;
    struct ProcessHandleState {
        std::uint64_t serial;
        bool watch;  // opened to be watched, not to be ended
        // As on Windows, the handle names the image even after the process exited.
        std::wstring imagePath;
    };
    std::map<os::ProcessHandle, ProcessHandleState> processHandles;
    std::uintptr_t nextProcessHandle = 1;
    bool refuseProcessWatch = false;
    int snapshots = 0;
    std::function<void()> afterNextSnapshot;
    int windowEnumerations = 0;
    int windowOwnerQuestions = 0;
    struct Window {
        os::WindowHandle handle;
        os::ShowState shown;
        std::uint32_t ownerProcessId;
        os::ClientSize size;
        std::wstring title;
        std::vector<os::ChildControl> children;
    };
    std::vector<Window> windows;
    std::set<os::WindowHandle> silentWindows;
    int windowQuestions = 0;
    std::uint32_t lastQuestionTimeout = 0;
    std::vector<Termination> terminations;
    std::map<std::wstring, int> timeZones;
    std::vector<ShellCall> shellCalls;
    os::ShellOutcome explorerOutcome{true, 0};
    std::map<std::wstring, std::intptr_t> shellResults;
    std::function<void(const ShellCall&)> shellHandler;
    std::map<std::wstring, std::wstring> registry;  // key + "|" + value
    bool internetConnected = true;
    std::vector<os::WindowHandle> ocrReadingsStarted;
    struct OcrReading {
        std::promise<VrqOcrResult> promise;
        std::stop_token stop;
    };
    std::deque<OcrReading> openOcrReadings;
    std::vector<ServerProbeStart> serverProbesStarted;
    std::optional<os::ServerProbeAnswer> serverProbeAnswer = os::ServerProbeAnswer::Answered;  // none: held
    struct ServerProbe {
        std::promise<os::ServerProbeAnswer> promise;
        std::stop_token stop;
    };
    std::deque<ServerProbe> openServerProbes;
    std::set<std::uint16_t> answeringPorts;
    std::vector<HelperStartCall> helperStarts;
    std::uint32_t helperStartError = 0;
};

Machine& State();
// Releases held posts, waits for the workers still under way and forgets
// what they recorded.
void ResetNetwork();
bool IsLocked(const std::wstring& path);
std::filesystem::path MachineFolder();

}  // namespace sim::detail
