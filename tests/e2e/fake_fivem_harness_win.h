// The programs VRQ watches and starts, played by copies of fake_fivem.exe: the
// FiveM launcher and game (with the fivem:// protocol registered), Discord behind
// its updater, and Steam. Each copy lives in a folder of its own, records its
// starts in started.txt there and obeys the lines appended to <role>.commands.
// Everything a stand-in sets up, it takes away again: processes started from its
// folder, the folder, and the registry values it wrote.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "temp_folder_win.h"

// How long the waits below give a stand-in by default; it is a limit, not a pace.
constexpr DWORD kFakeWaitMs = 30000;

// The command files and start lines call the programs by these roles.
enum class FakeRole { Launcher, Game, Updater, Discord, Steam };
const wchar_t* RoleName(FakeRole role);

// One line of started.txt: "<role> <pid> <full command line>".
struct StartLine {
    std::wstring role;
    DWORD processId;
    std::wstring commandLine;
};

// A process handle kept from the start on, so that its exit code can still be read
// after it has ended.
class ProcessWatch {
public:
    ProcessWatch() = default;
    // Opens the process for waiting and querying; Valid() is false when it is gone.
    explicit ProcessWatch(DWORD processId);
    ProcessWatch(HANDLE process, DWORD processId) : handle_(process), id_(processId) {}
    ProcessWatch(ProcessWatch&& other) noexcept;
    ProcessWatch& operator=(ProcessWatch&& other) noexcept;
    ~ProcessWatch();

    bool Valid() const { return handle_ != nullptr; }
    DWORD Id() const { return id_; }
    bool Running() const;
    // Terminates it when it still runs.
    void End() const;
    // The exit code once it has ended; nothing when it is still running at the time-out.
    std::optional<DWORD> WaitForExit(DWORD timeoutMs = kFakeWaitMs) const;

private:
    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

// Registry values written for a test and put back as they were by the destructor:
// overwritten values get their old data again, new values and new keys go.
class RegistryChanges {
public:
    RegistryChanges() = default;
    RegistryChanges(const RegistryChanges&) = delete;
    RegistryChanges& operator=(const RegistryChanges&) = delete;
    ~RegistryChanges();

    // A REG_SZ value; an empty name is the key's default value.
    bool SetString(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value);

private:
    struct OldValue {
        HKEY root;
        std::wstring key;
        std::wstring name;
        bool existed;
        DWORD type;
        std::vector<BYTE> data;
    };
    struct NewKey {
        HKEY root;
        std::wstring key;  // the outermost key that did not exist
    };
    std::vector<OldValue> oldValues_;
    std::vector<NewKey> newKeys_;
};

// A folder of copies of the fake and the files the copies share with the test.
class FakeFolder {
public:
    // Creates the folder when missing.
    explicit FakeFolder(std::wstring folder);
    FakeFolder(const FakeFolder&) = delete;
    FakeFolder& operator=(const FakeFolder&) = delete;
    // Ends every process started from the folder, then removes the folder.
    ~FakeFolder();

    const std::wstring& Path() const { return folder_; }
    std::wstring File(const std::wstring& name) const { return folder_ + L"\\" + name; }

    // Copies the fake into the folder under this name.
    bool Install(const std::wstring& exeName) const;
    // Starts a copy with these arguments; not Valid() when it cannot be started.
    ProcessWatch Start(const std::wstring& exeName, const std::wstring& arguments = L"") const;

    // Appends one command line; every running copy of that role carries it out once.
    bool Send(FakeRole role, const std::wstring& command) const;
    std::vector<StartLine> Started() const;
    // The index-th start of that role (0: the first), once it has been recorded.
    std::optional<StartLine> WaitForStart(FakeRole role, std::size_t index = 0, DWORD timeoutMs = kFakeWaitMs) const;

    // Processes of the tool-help snapshot whose image is this file of the folder.
    std::vector<DWORD> Running(const std::wstring& exeName) const;
    bool WaitForRunning(const std::wstring& exeName, DWORD timeoutMs = kFakeWaitMs) const;
    bool WaitUntilGone(const std::wstring& exeName, DWORD timeoutMs = kFakeWaitMs) const;
    // Terminates every process whose image lies in the folder.
    void EndAll() const;

private:
    std::wstring folder_;
};

// Holds the temporary folder of FakeGame as its first base, so that the folder
// exists before the files go in and is removed only after they are gone. The
// game's files go in its subfolder "game": two temporary folders made in the same
// millisecond share one path.
struct FakeGameFolder {
    TempFolder temp;
};

// FiveM: FiveM.exe and FiveM_b2699_GTAProcess.exe in a temporary folder, with
// HKCR\fivem opening "<folder>\FiveM.exe" "%1" (Wine reads URL handlers from
// HKCR only, not from HKCU\Software\Classes).
class FakeGame : private FakeGameFolder, public FakeFolder {
public:
    static constexpr const wchar_t* kLauncherExe = L"FiveM.exe";
    static constexpr const wchar_t* kGameExe = L"FiveM_b2699_GTAProcess.exe";

    FakeGame();
    // Both copies are in place and the protocol is registered.
    bool Ready() const { return ready_; }
    // The command the protocol registration runs.
    std::wstring OpenCommand() const;
    // The index-th recorded start of the launcher, of the game.
    std::optional<StartLine> WaitForLauncher(std::size_t index = 0, DWORD timeoutMs = kFakeWaitMs) const {
        return WaitForStart(FakeRole::Launcher, index, timeoutMs);
    }
    std::optional<StartLine> WaitForGame(std::size_t index = 0, DWORD timeoutMs = kFakeWaitMs) const {
        return WaitForStart(FakeRole::Game, index, timeoutMs);
    }

private:
    RegistryChanges registry_;  // put back before the processes end and the folder goes
    bool ready_ = false;
};

// Discord: <localAppData>\Discord\Update.exe and Discord.exe, as the installer
// lays them out. The folder is removed afterwards, localAppData itself stays.
class FakeDiscord : public FakeFolder {
public:
    explicit FakeDiscord(const std::wstring& localAppData);
    bool Ready() const { return ready_; }
    // Update.exe --processStart Discord.exe, as Discord's shortcuts start it.
    ProcessWatch StartThroughUpdater() const { return Start(L"Update.exe", L"--processStart Discord.exe"); }

private:
    bool ready_ = false;
};

// Steam: <parent>\Steam\steam.exe, optionally registered under
// HKCU\SOFTWARE\Valve\Steam. The folder and the values are removed afterwards.
class FakeSteam : public FakeFolder {
public:
    explicit FakeSteam(const std::wstring& parent);
    bool Ready() const { return ready_; }
    std::wstring Exe() const { return File(L"steam.exe"); }
    // SteamExe and SteamPath as Steam writes them: forward slashes.
    bool Register();
    bool Register(const std::wstring& steamExe, const std::wstring& steamPath);

private:
    RegistryChanges registry_;
    bool ready_ = false;
};

// An environment variable of this process set for a scope; children inherit it.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::wstring name, const std::wstring& value);
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment();

private:
    std::wstring name_;
    std::optional<std::wstring> old_;
};

// Starts a program by its path with these arguments; not Valid() when it cannot.
ProcessWatch StartProgram(const std::wstring& path, const std::wstring& arguments = L"");
// fake_fivem.exe named by FAKE_FIVEM_EXE (a Unix path under Wine becomes a Z: path).
std::wstring FakeFiveMExecutable();
// Polls every 50 ms until the condition holds; false at the time-out.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kFakeWaitMs);
// The URL handed to %windir%\explorer.exe as its parameters; true once explorer has
// accepted and ended (it is ended by force when it lingers).
bool OpenUrlThroughExplorer(const std::wstring& url);
// Where the game writes its log: <localAppData>\FiveM\FiveM.app\logs\CitizenFX.log.
std::wstring CitizenFxLogPath(const std::wstring& localAppData);
// The current tool-help snapshot of every process.
std::vector<PROCESSENTRY32W> ProcessSnapshot();
// The visible FakeFiveMWnd window of the process; null when it has none (yet).
HWND FakeWindowOf(DWORD processId);
HWND WaitForFakeWindow(DWORD processId, DWORD timeoutMs = kFakeWaitMs);
// A visible child of that class and text; null when none appears in time.
HWND WaitForChild(HWND parent, const std::wstring& className, const std::wstring& text, DWORD timeoutMs = kFakeWaitMs);
// Text of another process's window without sending it a message (safe while it hangs).
std::wstring WindowTextOf(HWND window);
// Every byte of a file that another process may hold open for writing.
std::string ReadShared(const std::wstring& path);
