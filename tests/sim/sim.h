// The simulated Windows behind the os functions in tests: a clock you set and
// advance, files in a real temporary folder, controls as plain records, scripted
// message-box answers and faults you inject.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <functional>

#include "os/clock.h"
#include "os/dialogs.h"
#include "os/network.h"
#include "os/server_probe.h"
#include "os/shell.h"
#include "os/window_list.h"
#include "os/window_reading.h"

namespace sim {

// A fresh simulated machine: new empty temporary folder, tick 1000, fixed
// local time, no variables, empty controls, no queued answers, no faults.
void Reset();

// Clock.
void SetTick(std::uint64_t tick);
void AdvanceTick(std::uint32_t milliseconds);
void SetLocalTime(const os::CivilTime& time);
void SetUtcTime(const os::CivilTime& time);

// Files. TempFolder() is a real, empty folder of this machine, given as the
// program would name it (on Linux its separators are translated back and forth).
// Any other path, such as "\vrq.log" or "C:\Jogos\x", names a file of a
// second real folder that stands for the rest of the disk.
std::wstring TempFolder();
std::optional<std::string> FileBytes(const std::wstring& path);
// Writes the file, creating its folders.
void PutFile(const std::wstring& path, const std::string& bytes);
bool FileExists(const std::wstring& path);
// Another process holds the file exclusively: every open fails (a write with
// the system's sharing violation, 32).
void LockFile(const std::wstring& path);
// The file is listed, but its last-write time cannot be read.
void HideFileTime(const std::wstring& path);
void AppendToFile(const std::wstring& path, const std::string& bytes);
// Sets the last-write time to the machine's reset plus whole seconds (whole
// seconds are what every file system keeps).
void SetFileAge(const std::wstring& path, int secondsFromReset);
// Files opened for shared reading and not closed yet.
int OpenFileHandles();

// Environment and known folders.
void SetEnvironmentVariable(const std::wstring& name, const std::optional<std::wstring>& value);
void SetExecutablePath(const std::wstring& path);
void SetRoamingAppDataFolder(const std::optional<std::wstring>& folder);

// Controls, created on first use, empty, unchecked, enabled and shown.
struct Control {
    bool exists = true;
    std::wstring text;
    bool checked = false;
    bool enabled = true;
    bool shown = true;
    std::size_t limit = 30000;
    int textWrites = 0;  // calls of SetControlText
};
Control& ControlState(int controlId);

// One entry per call: the window whose laid-out controls were hidden (every
// control used so far then counts as hidden), and the window repainted.
const std::vector<os::WindowHandle>& HideRequests();
const std::vector<os::WindowHandle>& RepaintRequests();
// Every JSON text handed to the web panel, in order, and how often it was made visible.
const std::vector<std::wstring>& PanelMessages();
int PanelShowRequests();

// Message boxes: answers are taken in order; without one a box answers No
// (or Ok for a box that has only OK).
struct ShownBox {
    std::wstring text;
    std::wstring caption;
    os::BoxStyle style;
};
void QueueAnswer(os::BoxAnswer answer);
const std::vector<ShownBox>& ShownBoxes();
// Runs once, inside the next box, before it is answered: what the box's own
// message loop delivers to the window while it is open.
void WhileNextBoxIsOpen(std::function<void()> delivery);

// Processes: this program runs as process 4242 unless told otherwise.
std::uint32_t AddProcess(const std::wstring& imageName, const std::wstring& imagePath = L"");
void RemoveProcess(std::uint32_t processId);
void RemoveProcessesNamed(const std::wstring& imageName);
// Another program starts under the id of a process that has ended (the process
// is ended first when it still runs). Handles opened to the old one stay its own.
void ReuseProcessId(std::uint32_t processId, const std::wstring& imageName, const std::wstring& imagePath = L"");
void SetOwnProcessId(std::uint32_t processId);
// Processes ended through TerminateWithExitCode, with their exit codes, in order.
struct Termination {
    std::uint32_t processId;
    std::wstring imageName;
    std::uint32_t exitCode;
};
const std::vector<Termination>& Terminations();
// Handles opened for termination and not closed yet.
int OpenProcessHandles();
// Handles opened to watch a process and not closed yet.
int HeldProcessHandles();
// Opening a process to watch it fails (as for a FiveM started with rights this
// program lacks): every question about processes then takes a snapshot.
void RefuseProcessWatch(bool refuse);
// Process snapshots taken since the reset, failed ones included.
int Snapshots();
// Runs once, right after the next snapshot is taken: the processes change
// between what a snapshot lists and what is done with it.
void AfterNextSnapshot(std::function<void()> change);

// Top-level windows, in enumeration order of creation; a process's windows end
// with it. A handle is never given twice unless a test asks for it.
os::WindowHandle AddWindow(std::uint32_t ownerProcessId, int clientWidth, int clientHeight, bool visible = true,
                           bool iconic = false);
void RemoveWindow(os::WindowHandle window);
// The window, if it is still there, ends, and a new one, shown, without a title,
// takes its handle and its place in the enumeration (as once the system's reuse
// counter for a handle has gone round).
void ReuseWindowHandle(os::WindowHandle window, std::uint32_t ownerProcessId, int clientWidth, int clientHeight);
void SetWindowShown(os::WindowHandle window, bool visible, bool iconic = false);
void SetWindowTitle(os::WindowHandle window, const std::wstring& title);
void AddChildControl(os::WindowHandle window, const std::wstring& className, const std::wstring& text);
// Whether the window answers the null message (default: it does).
void SetWindowAnswers(os::WindowHandle window, bool answers);
// How many times a window was asked to answer, and how long the last asker would wait.
int WindowQuestions();
std::uint32_t LastWindowQuestionTimeout();
// Enumerations of the top-level windows since the reset.
int WindowEnumerations();
// Questions for the owner of a window since the reset.
int WindowOwnerQuestions();

// OCR readings: every start is recorded, and a reading runs until the test
// completes it (oldest first) with a result, or breaks it; it never ends by
// itself, not even when asked to stop.
const std::vector<os::WindowHandle>& OcrReadingsStarted();
void CompleteOcrReading(const VrqOcrResult& result);
// The oldest open reading was asked to stop.
bool OcrReadingStopRequested();
// The worker ends without handing back a result.
void BreakOcrReading();

// Server probes: every start is recorded; each answers at once with the answer
// set (default: Answered), or, once probes are held, runs until the test
// completes it (oldest first); a held probe never ends by itself, not even
// when asked to stop.
struct ServerProbeStart {
    std::wstring host;
    std::uint16_t port;
    std::uint32_t timeoutMs;
};
const std::vector<ServerProbeStart>& ServerProbesStarted();
void SetServerProbeAnswer(os::ServerProbeAnswer answer);
void HoldServerProbes();
void CompleteServerProbe(os::ServerProbeAnswer answer);
// Held probes not completed yet, and whether the oldest was asked to stop.
std::size_t OpenServerProbes();
bool ServerProbeStopRequested();

// Time zones: a listed zone converts UTC with a fixed offset in minutes.
void AddTimeZone(const std::wstring& keyName, int offsetMinutes);

// Shell: every request is recorded and handed to the handler, if any.
struct ShellCall {
    bool viaExplorer;
    std::wstring file;  // the URL for an Explorer request
    std::wstring parameters;
};
const std::vector<ShellCall>& ShellCalls();
// What Explorer answers (default: accepted).
void SetExplorerOutcome(const os::ShellOutcome& outcome);
// The shell's result for opening this file or protocol (default 42, accepted).
void SetShellOpenResult(const std::wstring& file, std::intptr_t result);
void SetShellHandler(std::function<void(const ShellCall&)> handler);

// Helper programs started through StartHelperProcess, in order, and the
// system error the next starts fail with (0, the default: they start).
struct HelperStartCall {
    std::wstring program;
    std::wstring outputFile;
};
const std::vector<HelperStartCall>& HelperStarts();
void SetHelperStartError(std::uint32_t error);

// Current user's registry strings; nothing removes the value.
void SetUserRegistryString(const std::wstring& key, const std::wstring& value, const std::optional<std::wstring>& text);

// Network.
void SetInternetConnected(bool connected);
// Whether a loopback port accepts connections (default: none does).
void SetLoopbackPortAnswers(std::uint16_t port, bool answers);
// What every HTTPS GET answers (default: status 200, empty body), and the
// requests made, from whatever thread.
void SetHttpsGetAnswer(const os::HttpsGetResult& answer);
std::vector<os::HttpsGet> HttpsGets();
// Messages posted to the main window with their values, oldest first; taking
// them hands them over.
std::vector<std::pair<unsigned, std::uintptr_t>> TakePostedMessages();
// Waits (up to 10 s) until at least count messages were posted and not taken yet.
bool WaitForPostedMessages(std::size_t count);
// The next posts to the main window fail (the window is gone).
void RefusePostedMessages(bool refuse);
// Every HTTPS post made, from whatever thread.
std::vector<os::HttpsPost> HttpsPosts();
// While held, posts wait inside PostHttps until released.
void HoldHttpsPosts(bool hold);
// Waits (up to 10 s) until at least count posts have started; false on time-out.
bool WaitForHttpsPosts(std::size_t count);

// Faults: the os functions a test can make fail, each named after the function
// that asks for it. The nth next call fails, once or from then on.
enum class Fault {
    AppendFileBytes,
    CopyFileIfMissing,
    CreateFolderTree,
    EncodeBase64,  // answers the empty text
    ImagePathOf,
    ListFolder,
    OpenForSharedReading,
    OpenProcessForTermination,
    ProcessEndsOnceOpened,  // the process opened for termination exits at once; its handle stays usable
    ProcessImagePath,
    ProtectForUser,
    ReadAt,  // only the first half of the bytes asked for comes back
    ReplaceFileWith,
    SizeOf,
    SnapshotProcesses,
    StartServerProbe,
    StartWindowTextReading,
    TerminateWithExitCode,
    ToNamedTimeZone,
    UnprotectForUser,
    WriteFileBytes,
    WriteFileBytesPartway,  // the file is truncated, half the bytes are written, then the write fails
};
void FailCall(Fault fault, int nth = 1, bool fromThenOn = false);
// Simulated data protection works only for the user who protected.
void SwitchUser(const std::string& user);

// Used by the simulated os functions.
namespace detail {
bool ShouldFail(Fault fault);
std::string HostPath(const std::wstring& path);
}  // namespace detail

}  // namespace sim
