// The stand-ins for FiveM, Discord and Steam under Wine, the ground the
// monitoring's end-to-end tests stand on: the fivem:// protocol reaches the
// launcher, the launcher joins a city whose port answers and starts the game,
// the game's window, log and hang look as the monitoring sees the real ones, and
// every stand-in cleans up after itself.
#include "stand_in_server_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "fake_fivem_harness_win.h"
#include "temp_folder_win.h"

#include <shellapi.h>

namespace {

// Windows ignores case in paths and file names, so tests compare them this way.
bool SameText(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

// Splits a command line by the system's own rules, program first. On failure the list is null and
// the result is empty. The list is one block, so a single LocalFree releases the strings too.
std::vector<std::wstring> Arguments(const std::wstring& commandLine) {
    std::vector<std::wstring> arguments;
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(commandLine.c_str(), &count);
    for (int i = 0; list && i < count; ++i)
        arguments.emplace_back(list[i]);
    LocalFree(list);
    return arguments;
}

// A null name reads the key's default value. A missing key or value, one that is not a string, or
// one too long for the buffer gives nullopt, which differs from a value that exists and is empty.
std::optional<std::wstring> RegistryString(HKEY root, const wchar_t* key, const wchar_t* name) {
    wchar_t buffer[1024];
    DWORD size = sizeof buffer;
    if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) return std::nullopt;
    return std::wstring(buffer);
}

// Looks the process up in a fresh snapshot; nullopt when it is not listed, as after its end.
std::optional<PROCESSENTRY32W> SnapshotEntry(DWORD processId) {
    for (const PROCESSENTRY32W& entry : ProcessSnapshot())
        if (entry.th32ProcessID == processId) return entry;
    return std::nullopt;
}

// A client rectangle starts at 0,0, so right and bottom are the width and height; a failed call
// leaves all four at 0.
RECT ClientRect(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r;
}

// The error of a 150 ms blocking WM_NULL round trip, as the monitoring asks a
// game window whether it answers; nothing when it answered.
std::optional<DWORD> PingError(HWND window) {
    DWORD_PTR ignored = 0;
    // Cleared first, so an error left by an earlier call is not reported as this one's.
    // SMTO_ABORTIFHUNG lets the call return early when the system already holds the window for
    // hung.
    SetLastError(0);
    if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, 150, &ignored)) return std::nullopt;
    return GetLastError();
}

// Opens a file as a reader with these sharing rights; the error when refused, 0 when opened.
DWORD OpenError(const std::wstring& path, DWORD share) {
    // The open succeeds only if the share rights given here allow the access that others already
    // hold, which is how tests learn whether and how a file is in use. OPEN_EXISTING never creates
    // the file.
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(file);
    return 0;
}

// ---- the fivem:// protocol ----

struct UrlCase {
    // Becomes part of the test's name, so only letters, digits and underscores fit.
    const char* name;
    const wchar_t* url;
};

class FiveMProtocol : public ::testing::TestWithParam<UrlCase> {};

TEST_P(FiveMProtocol, ExplorerStartsTheLauncherWithExactlyTheUrlAsItsArgument) {
    TempFolder localAppData;  // where the launcher logs that it could not join
    ScopedEnvironment environment(L"LOCALAPPDATA", localAppData.Path());
    FakeGame fake;
    ASSERT_TRUE(fake.Ready());
    const std::wstring url = GetParam().url;
    ASSERT_TRUE(OpenUrlThroughExplorer(url));
    const auto start = fake.WaitForLauncher();
    ASSERT_TRUE(start) << "FiveM.exe did not record a start";
    const auto arguments = Arguments(start->commandLine);
    // Program and URL, nothing else: an unquoted or split URL would change the count.
    ASSERT_EQ(arguments.size(), 2u) << ToUtf8(start->commandLine);
    EXPECT_TRUE(SameText(arguments[0], fake.Path() + L"\\FiveM.exe")) << ToUtf8(arguments[0]);
    EXPECT_EQ(arguments[1], url);
    // One process running and one start recorded: the URL must not start the launcher twice.
    EXPECT_EQ(fake.Running(L"FiveM.exe"), std::vector<DWORD>{start->processId});
    EXPECT_EQ(fake.Started().size(), 1u);
}

const UrlCase kUrls[] = {
    {"HostAndPort", L"fivem://connect/host:30120"},
    {"Domain", L"fivem://connect/cidade.exemplo.com.br:30120"},
    {"Address", L"fivem://connect/127.0.0.1:30121"},
};
INSTANTIATE_TEST_SUITE_P(Urls, FiveMProtocol, ::testing::ValuesIn(kUrls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FakeGameSetUp, RegistersTheProtocolInClassesRootAndPutsEverythingBack) {
    // nullopt when this machine has no fivem protocol; the comparison at the end holds for both
    // cases.
    const auto before = RegistryString(HKEY_CLASSES_ROOT, L"fivem\\shell\\open\\command", nullptr);
    std::wstring folder;
    ProcessWatch launcher;
    ProcessWatch game;
    {
        FakeGame fake;
        ASSERT_TRUE(fake.Ready());
        folder = fake.Path();
        EXPECT_EQ(RegistryString(HKEY_CLASSES_ROOT, L"fivem", nullptr), L"URL:fivem protocol");
        // Windows knows a URL scheme by the presence of this value, so an empty string passes and
        // a missing one does not.
        EXPECT_EQ(RegistryString(HKEY_CLASSES_ROOT, L"fivem", L"URL Protocol"), L"");
        // The quotes around %1 hand the URL over as a single argument.
        EXPECT_EQ(RegistryString(HKEY_CLASSES_ROOT, L"fivem\\shell\\open\\command", nullptr),
                  L"\"" + folder + L"\\FiveM.exe\" \"%1\"");

        launcher = fake.Start(FakeGame::kLauncherExe);
        ASSERT_TRUE(launcher.Valid());
        ASSERT_TRUE(fake.WaitForLauncher());
        ASSERT_TRUE(fake.Send(FakeRole::Launcher, L"start-game"));
        const auto started = fake.WaitForGame();
        ASSERT_TRUE(started);
        game = ProcessWatch(started->processId);
        ASSERT_TRUE(game.Running());
    }
    // Ended by the stand-in itself, before its folder went.
    EXPECT_TRUE(launcher.WaitForExit(0));
    // A wait of 0 ms: the process must have ended by the time the destructor returned. Only the
    // presence of an exit code is checked, not its value.
    EXPECT_TRUE(game.WaitForExit(0));
    launcher.End();
    game.End();
    EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(RegistryString(HKEY_CLASSES_ROOT, L"fivem\\shell\\open\\command", nullptr), before);
    // With no earlier registration the whole key must be gone, not just its command.
    if (!before) {
        HKEY key = nullptr;
        EXPECT_NE(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"fivem", 0, KEY_READ, &key), ERROR_SUCCESS);
        if (key) RegCloseKey(key);
    }
}

// ---- launcher and game ----

class FakeGameTest : public ::testing::Test {
protected:
    // Starts the game process directly and waits until it listens to its commands.
    void StartGame() {
        // A failed ASSERT leaves only this helper; the calling test goes on to its next line.
        ASSERT_TRUE(fake_.Ready());
        game_ = fake_.Start(FakeGame::kGameExe);
        ASSERT_TRUE(game_.Valid());
        ASSERT_TRUE(fake_.WaitForGame());
    }
    HWND OpenWindow(int width, int height, const std::wstring& title) {
        // The title goes last because it may contain spaces, as in "window 800 600 FiveM - Erro".
        fake_.Send(FakeRole::Game, L"window " + std::to_wstring(width) + L" " + std::to_wstring(height) + L" " + title);
        return WaitForFakeWindow(game_.Id());
    }
    // Runs after a failed assertion too, so the game does not stay behind.
    void TearDown() override { game_.End(); }

    FakeGame fake_;
    ProcessWatch game_;
};

// Checks the process tree the monitoring meets: the game has its own process, named as its
// executable, with the launcher as parent, and the launcher stays.
TEST_F(FakeGameTest, StartGameStartsTheGameProcessAsTheLaunchersChild) {
    TempFolder localAppData;
    ScopedEnvironment environment(L"LOCALAPPDATA", localAppData.Path());
    ASSERT_TRUE(fake_.Ready());
    ProcessWatch launcher = fake_.Start(FakeGame::kLauncherExe, L"fivem://connect/host:30120");
    ASSERT_TRUE(launcher.Valid());
    ASSERT_TRUE(fake_.WaitForLauncher());
    // The URL alone must not bring a game up, or the start seen below would not prove that the
    // command works.
    EXPECT_TRUE(fake_.Running(FakeGame::kGameExe).empty());
    ASSERT_TRUE(fake_.Send(FakeRole::Launcher, L"start-game"));
    const auto start = fake_.WaitForGame();
    ASSERT_TRUE(start);
    // Handed to the fixture so that TearDown ends this game as well.
    game_ = ProcessWatch(start->processId);

    const auto entry = SnapshotEntry(start->processId);
    ASSERT_TRUE(entry) << "the game is not in the tool-help snapshot";
    EXPECT_TRUE(SameText(entry->szExeFile, L"FiveM_b2699_GTAProcess.exe")) << ToUtf8(entry->szExeFile);
    EXPECT_EQ(entry->th32ParentProcessID, launcher.Id());
    EXPECT_EQ(fake_.Running(FakeGame::kGameExe), std::vector<DWORD>{start->processId});
    EXPECT_TRUE(launcher.Running());
    launcher.End();
}

struct Child {
    const wchar_t* className;
    const wchar_t* text;
};

// One window to ask for. The children are compared in this order, so the order matters as much as
// the texts.
struct WindowCase {
    const char* name;
    int width;
    int height;
    const wchar_t* title;
    std::vector<Child> children;
};

// FakeGameTest is a plain fixture; the parameter interface adds GetParam without a second copy of
// its set-up.
class FakeGameWindow : public FakeGameTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(FakeGameWindow, HasExactlyTheClientSizeTitleAndChildrenAsked) {
    const WindowCase& c = GetParam();
    StartGame();
    HWND window = OpenWindow(c.width, c.height, c.title);
    ASSERT_NE(window, nullptr) << "no visible FakeFiveMWnd";
    for (const Child& child : c.children)
        fake_.Send(FakeRole::Game,
                   std::wstring(SameText(child.className, L"Static") ? L"static " : L"button ") + child.text);
    for (const Child& child : c.children)
        EXPECT_NE(WaitForChild(window, child.className, child.text), nullptr) << ToUtf8(child.text);

    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(WindowTextOf(window), c.title);
    // Its own root, so it is a top-level window and not a child of another.
    EXPECT_EQ(GetAncestor(window, GA_ROOT), window);
    const RECT client = ClientRect(window);
    // The size asked for is that of the client area; the outer window is larger by its frame and
    // title bar.
    EXPECT_EQ(client.right - client.left, c.width);
    EXPECT_EQ(client.bottom - client.top, c.height);
    // Lists the children that really exist, so an extra, missing or misplaced one fails.
    // KickWithButton must give "Static:Voce foi expulso do servidor." and then "Button:OK".
    std::vector<std::wstring> found;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[64];
        GetClassNameW(child, className, 64);
        found.push_back(std::wstring(className) + L":" + WindowTextOf(child));
    }
    std::vector<std::wstring> expected;
    for (const Child& child : c.children)
        expected.push_back(std::wstring(child.className) + L":" + child.text);
    EXPECT_EQ(found, expected);
}

// The last case has text outside ASCII and no children, so any stray child would make its list
// differ from the empty one.
const WindowCase kWindows[] = {
    {"Disconnected", 800, 600, L"Titulo", {{L"Static", L"Voce foi desconectado"}}},
    {"KickWithButton", 1024, 768, L"FiveM", {{L"Static", L"Voce foi expulso do servidor."}, {L"Button", L"OK"}}},
    {"AccentsAndNoChildren", 640, 480, L"Conex\u00E3o perdida \u2013 S\u00E3o Paulo", {}},
};
INSTANTIATE_TEST_SUITE_P(Cases, FakeGameWindow, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows the window through three states: answering, hung and answering again. The first check
// matters because a window that never answered would pass for a hung one.
TEST_F(FakeGameTest, HangStopsTheWindowAnsweringUntilItIsOver) {
    StartGame();
    HWND window = OpenWindow(800, 600, L"FiveM");
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(PingError(window)) << "the window does not answer before the hang";
    fake_.Send(FakeRole::Game, L"hang 3");
    std::optional<DWORD> error;
    // The probe's result is kept in error, so after the wait it still holds the failure that ended
    // it.
    EXPECT_TRUE(WaitUntil([&] { return (error = PingError(window)).has_value(); }, 5000))
        << "the window kept answering";
    // ERROR_TIMEOUT, and the process still running below, tell a hang from a window that was
    // destroyed.
    EXPECT_EQ(error, std::optional<DWORD>(ERROR_TIMEOUT));
    EXPECT_TRUE(game_.Running());
    // 15 s cover the 3 s hang and a slow machine.
    EXPECT_TRUE(WaitUntil([&] { return !PingError(window); }, 15000)) << "the window never answered again";
}

TEST_F(FakeGameTest, MinimiseAndRestoreActOnTheWindowAndClosingItEndsTheGame) {
    StartGame();
    HWND window = OpenWindow(800, 600, L"FiveM");
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(IsIconic(window));
    fake_.Send(FakeRole::Game, L"minimise");
    // The command is carried out by another process, so the state is polled and not read once.
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(window) != 0; }));
    fake_.Send(FakeRole::Game, L"restore");
    // The restored size arrives a moment after the window stops being iconic.
    EXPECT_TRUE(
        WaitUntil([&] { return !IsIconic(window) && IsWindowVisible(window) && ClientRect(window).right == 800; }));
    EXPECT_EQ(ClientRect(window).right, 800);
    EXPECT_EQ(ClientRect(window).bottom, 600);
    PostMessageW(window, WM_CLOSE, 0, 0);
    // Comparing with an optional fails on a time-out as well as on another code; 0 shows that the
    // game ended by itself after WM_CLOSE.
    EXPECT_EQ(game_.WaitForExit(), std::optional<DWORD>(0));
}

TEST(FakeGameLog, LinesAreReadableByOthersWhileTheGameHoldsTheFileOpen) {
    TempFolder localAppData;
    // Set before the game starts, since a process takes its environment at creation; otherwise the
    // log would land in the real user's folder.
    ScopedEnvironment environment(L"LOCALAPPDATA", localAppData.Path());
    FakeGame fake;
    ASSERT_TRUE(fake.Ready());
    ProcessWatch game = fake.Start(FakeGame::kGameExe);
    ASSERT_TRUE(game.Valid());
    ASSERT_TRUE(fake.WaitForGame());

    const std::wstring log = CitizenFxLogPath(localAppData.Path());
    const std::wstring lines[] = {
        L"[    15234] [b2699_GTAProcess]             MainThrd/ Loading game",
        L"[    48120] [b2699_GTAProcess]             MainThrd/ Conex\u00E3o perdida com o servidor",
        L"[    48125] [b2699_GTAProcess]             MainThrd/ Disconnected: Voce foi desconectado",
    };
    // Grows with each line and is compared with the whole file every time, so a line that is late,
    // lost, doubled or wrongly encoded shows at the line that caused it.
    std::string expected;
    for (const std::wstring& line : lines) {
        ASSERT_TRUE(fake.Send(FakeRole::Game, L"log " + line));
        expected += ToUtf8(line) + "\r\n";
        // Each line is there for a reader at once, while the game goes on writing.
        EXPECT_TRUE(WaitUntil([&] { return ReadShared(log) == expected; })) << ToUtf8(line);
    }
    EXPECT_EQ(OpenError(log, FILE_SHARE_READ | FILE_SHARE_WRITE), 0u);
    // Held open for writing: a reader that refuses to share writing is turned away.
    EXPECT_EQ(OpenError(log, FILE_SHARE_READ), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(game.Running());

    ASSERT_TRUE(fake.Send(FakeRole::Game, L"exit 0"));
    EXPECT_EQ(game.WaitForExit(), std::optional<DWORD>(0));
    // Sharing nothing succeeds only when nobody else has the file open: the game's handle went
    // with its process.
    EXPECT_EQ(OpenError(log, 0), 0u);
    EXPECT_EQ(ReadShared(log), expected);
}

// Started on a city, the launcher joins (starts its game) only when the city's
// port accepts; otherwise it logs the client's own failure and stays at its menu.
TEST(FakeJoin, TheLauncherJoinsOnlyACityWhosePortAnswers) {
    // One state of the city. logged is null only where the join succeeds and no failure line is
    // expected.
    struct Case {
        const char* name;
        bool up;
        bool resolvable;
        const char* logged;  // the start of the failure line, after the client's prefix
    };
    const Case cases[] = {
        {"Up", true, true, nullptr},
        {"Down", false, true, "OnConnectionError: Failed handshake to server http://127.0.0.1:"},
        {"UnknownName", false, false, "OnConnectionError: Couldn't resolve URL cidade-que-nao-existe.invalid:30120."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder localAppData;
        ScopedEnvironment environment(L"LOCALAPPDATA", localAppData.Path());
        StandInServer city;
        // Taken down before the launcher starts, so that its attempt already finds the city
        // closed; the address below still uses this server's port.
        if (!c.up) city.Down();
        FakeGame fake;
        ASSERT_TRUE(fake.Ready());
        // Names under .invalid are reserved never to resolve, so this case does not depend on the
        // network.
        const std::wstring address =
            c.resolvable ? L"127.0.0.1:" + std::to_wstring(city.Port()) : L"cidade-que-nao-existe.invalid:30120";
        ProcessWatch launcher = fake.Start(FakeGame::kLauncherExe, L"\"fivem://connect/" + address + L"\"");
        ASSERT_TRUE(launcher.Valid());
        ASSERT_TRUE(fake.WaitForLauncher());
        const std::wstring log = CitizenFxLogPath(localAppData.Path());
        if (c.up) {
            ASSERT_TRUE(fake.WaitForGame()) << "no join";
            // Exactly one connection: the launcher tries the port once and does not keep knocking.
            EXPECT_EQ(city.Connections(), 1u);
            EXPECT_EQ(ReadShared(log), "");
        } else {
            ASSERT_TRUE(WaitUntil([&] { return !ReadShared(log).empty(); })) << "no failure logged";
            // Read once the log is no longer empty; the CR LF check below then makes sure that the
            // line is complete.
            const std::string line = ReadShared(log);
            EXPECT_NE(line.find(c.logged), std::string::npos) << line;
            EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
            // Absence can only be checked after some time: half a second gives a game started by
            // mistake the chance to appear.
            Sleep(500);
            EXPECT_TRUE(fake.Running(FakeGame::kGameExe).empty());
            EXPECT_TRUE(launcher.Running());  // at its menu
        }
        launcher.End();
    }
}

// ---- commands and starts of every role ----

struct ExitCase {
    // A role, the program that plays it, the commands sent before the exit, and the code the
    // process must end with.
    const char* name;
    FakeRole role;
    const wchar_t* exe;
    std::vector<const wchar_t*> commands;
    DWORD code;
};

class FakeExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(FakeExit, EndsWithTheCodeAskedAfterTheCommandsBefore) {
    const ExitCase& c = GetParam();
    FakeGame fake;
    ASSERT_TRUE(fake.Ready());
    // Needed by the Steam case only; the other cases leave it unused.
    ASSERT_TRUE(fake.Install(L"steam.exe"));
    ProcessWatch process = fake.Start(c.exe);
    ASSERT_TRUE(process.Valid());
    // Commands follow the recorded start, so they are meant for this run and not taken for lines
    // of an earlier one.
    ASSERT_TRUE(fake.WaitForStart(c.role));
    for (const wchar_t* command : c.commands)
        fake.Send(c.role, command);
    fake.Send(c.role, L"exit " + std::to_wstring(c.code));
    EXPECT_EQ(process.WaitForExit(), std::optional<DWORD>(c.code));
    EXPECT_TRUE(fake.WaitUntilGone(c.exe));
    process.End();
}

// The codes 0, 3 and 7 differ, so a fixed exit code could not pass. The Steam case sends words
// that mean nothing, and the exit after them must still be obeyed.
const ExitCase kExits[] = {
    {"Launcher", FakeRole::Launcher, L"FiveM.exe", {}, 0},
    {"GameWithItsWindow", FakeRole::Game, L"FiveM_b2699_GTAProcess.exe", {L"window 400 300 FiveM", L"static x"}, 3},
    {"Steam", FakeRole::Steam, L"steam.exe", {L"unknown words are ignored"}, 7},
};
INSTANTIATE_TEST_SUITE_P(Roles, FakeExit, ::testing::ValuesIn(kExits),
                         [](const auto& info) { return std::string(info.param.name); });

// Both runs share one role and so one stream of commands; the second must begin after the lines
// the first was given.
TEST(FakeCommands, ALaterRunOfARoleSkipsTheLinesMeantForTheEarlierRun) {
    FakeGame fake;
    ASSERT_TRUE(fake.Ready());
    ProcessWatch first = fake.Start(FakeGame::kLauncherExe);
    ASSERT_TRUE(first.Valid());
    ASSERT_TRUE(fake.WaitForLauncher(0));
    fake.Send(FakeRole::Launcher, L"exit 4");
    EXPECT_EQ(first.WaitForExit(), std::optional<DWORD>(4));

    ProcessWatch second = fake.Start(FakeGame::kLauncherExe);
    ASSERT_TRUE(second.Valid());
    // Indexes count from 0, so 1 waits for the second start. The command below must come after it,
    // or it could be skipped as an old line.
    ASSERT_TRUE(fake.WaitForLauncher(1));
    fake.Send(FakeRole::Launcher, L"window 320 240 Segunda");
    // Had it replayed "exit 4", it would have ended before showing this.
    HWND window = WaitForFakeWindow(second.Id());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowTextOf(window), L"Segunda");
    EXPECT_TRUE(second.Running());
    second.End();
}

// Six copies start without waiting for each other and record themselves at the same time; no line
// may be lost or merged with another.
TEST(FakeStarts, SimultaneousStartsEachLeaveOneLineAndAllObeyTheirRolesCommands) {
    TempFolder parent;
    FakeSteam steam(parent.Path());
    ASSERT_TRUE(steam.Ready());
    std::vector<ProcessWatch> copies;
    // Sets, because the copies may record themselves in another order than they were started.
    std::set<DWORD> ids;
    for (int i = 0; i < 6; ++i) {
        copies.push_back(steam.Start(L"steam.exe", L"-silent"));
        ASSERT_TRUE(copies.back().Valid());
        ids.insert(copies.back().Id());
    }
    // With six copies this is index 5, the sixth start, so all the lines are there before they are
    // counted.
    ASSERT_TRUE(steam.WaitForStart(FakeRole::Steam, copies.size() - 1));
    const auto lines = steam.Started();
    ASSERT_EQ(lines.size(), copies.size());
    std::set<DWORD> recorded;
    for (const StartLine& line : lines) {
        EXPECT_EQ(line.role, L"steam");
        EXPECT_EQ(Arguments(line.commandLine), (std::vector<std::wstring>{steam.Exe(), L"-silent"}));
        recorded.insert(line.processId);
    }
    EXPECT_EQ(recorded, ids);
    // Sent once, yet each copy must end with 5: a command addresses every running process of its
    // role.
    steam.Send(FakeRole::Steam, L"exit 5");
    for (const ProcessWatch& copy : copies) {
        EXPECT_EQ(copy.WaitForExit(), std::optional<DWORD>(5));
        copy.End();
    }
}

// ---- Discord and Steam ----

TEST(FakeDiscordTest, TheUpdaterStartsDiscordBesideItAndLeavesAtOnce) {
    TempFolder localAppData;
    FakeDiscord discord(localAppData.Path());
    ASSERT_TRUE(discord.Ready());
    ProcessWatch updater = discord.StartThroughUpdater();
    ASSERT_TRUE(updater.Valid());
    EXPECT_EQ(updater.WaitForExit(), std::optional<DWORD>(0));
    const auto start = discord.WaitForStart(FakeRole::Discord);
    ASSERT_TRUE(start) << "Discord.exe did not start";
    // Watched by the recorded process id, as the test holds a watch on the updater only.
    ProcessWatch app(start->processId);
    ASSERT_TRUE(app.Running());
    EXPECT_TRUE(discord.WaitForRunning(L"Discord.exe"));
    EXPECT_TRUE(SameText(Arguments(start->commandLine).at(0), localAppData.Path() + L"\\Discord\\Discord.exe"));
    const auto updaterStart = discord.WaitForStart(FakeRole::Updater);
    ASSERT_TRUE(updaterStart);
    // The exact arguments of the updater, so a change in how Discord is started shows here.
    EXPECT_EQ(Arguments(updaterStart->commandLine),
              (std::vector<std::wstring>{discord.File(L"Update.exe"), L"--processStart", L"Discord.exe"}));
    EXPECT_EQ(discord.Running(L"Discord.exe"), std::vector<DWORD>{start->processId});
    EXPECT_TRUE(discord.Running(L"Update.exe").empty());
    EXPECT_EQ(FakeWindowOf(start->processId), nullptr);  // idle: its only window is hidden

    discord.Send(FakeRole::Discord, L"exit 0");
    EXPECT_EQ(app.WaitForExit(), std::optional<DWORD>(0));
    app.End();
}

TEST(FakeSteamTest, TheRegistryNamesTheInstalledSteamAndIsPutBackAfterwards) {
    const wchar_t* const key = L"SOFTWARE\\Valve\\Steam";
    // Read before anything is registered; nullopt on a machine without Steam, which must be the
    // state again at the end.
    const auto before = RegistryString(HKEY_CURRENT_USER, key, L"SteamExe");
    TempFolder parent;
    {
        FakeSteam steam(parent.Path());
        ASSERT_TRUE(steam.Ready());
        ASSERT_TRUE(steam.Register());
        const auto exe = RegistryString(HKEY_CURRENT_USER, key, L"SteamExe");
        const auto folder = RegistryString(HKEY_CURRENT_USER, key, L"SteamPath");
        ASSERT_TRUE(exe && folder);
        EXPECT_EQ(*exe, *folder + L"/steam.exe");
        // The registry holds the path with forward slashes only, so code that reads it must cope
        // with them; the file check below shows that Windows accepts them.
        EXPECT_EQ(exe->find(L'\\'), std::wstring::npos);
        EXPECT_NE(GetFileAttributesW(exe->c_str()), INVALID_FILE_ATTRIBUTES);

        ProcessWatch process = StartProgram(*exe);
        ASSERT_TRUE(process.Valid());
        const auto start = steam.WaitForStart(FakeRole::Steam);
        ASSERT_TRUE(start);
        EXPECT_EQ(start->processId, process.Id());
        steam.Send(FakeRole::Steam, L"exit 0");
        EXPECT_EQ(process.WaitForExit(), std::optional<DWORD>(0));
        process.End();
    }
    EXPECT_EQ(RegistryString(HKEY_CURRENT_USER, key, L"SteamExe"), before);
    EXPECT_EQ(GetFileAttributesW((parent.Path() + L"\\Steam").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
