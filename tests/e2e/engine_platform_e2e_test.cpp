// The engine's process and window operations against real stand-in processes
// under Wine, called in this test process: which processes a recovery ends, and
// how a window that stops answering is seen.
#include <gtest/gtest.h>

#include "base/data_dir.h"
#include "driver_win.h"
#include "fake_fivem_harness_win.h"
#include "monitor/monitor_session.h"
#include "monitor/process_inspection.h"
#include "monitor/recovery.h"
#include "monitor/window_diagnostics.h"
#include "os/native_handles_win.h"
#include "os/window_list.h"
#include "temp_folder_win.h"

namespace {

// Runs the engine's code in this process, so its globals are the shared state between tests. game_
// is declared after data_ and therefore destroyed before it.
class EnginePlatform : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game_.Ready());
        // Sends the engine's log into this test's own folder; the fresh session below keeps one
        // test's state from reaching the next.
        DataDir = data_.Path();
        monitorSession = MonitorSession{};
    }
    // Runs before data_ is destroyed, so the global no longer names the folder by then.
    void TearDown() override { DataDir.clear(); }

    TempFolder data_;
    FakeGame game_;
};

TEST_F(EnginePlatform, ARecoveryEndsOnlyTheLauncherAndTheGame) {
    ProcessWatch launcher = game_.Start(FakeGame::kLauncherExe);
    ASSERT_TRUE(game_.WaitForLauncher());
    ASSERT_TRUE(game_.Send(FakeRole::Launcher, L"start-game"));
    const auto gameStart = game_.WaitForGame();
    ASSERT_TRUE(gameStart);
    // Taken while the game runs: the watch must exist before the recovery so that the exit code
    // can still be read afterwards.
    ProcessWatch gameProcess(gameStart->processId);
    // Names close to the family that are not in it (copies the stand-in keeps
    // running as a game, since their names hold "gtaprocess").
    ASSERT_TRUE(game_.Install(L"GTAProcess_FiveM.exe") && game_.Install(L"notfivem_gtaprocess.exe"));
    // The first name has both words in the wrong order, the second has the right ending behind a
    // wrong start; a match on parts of the name alone would end them.
    ProcessWatch lookalike = game_.Start(L"GTAProcess_FiveM.exe");
    ProcessWatch other = game_.Start(L"notfivem_gtaprocess.exe");
    ASSERT_TRUE(lookalike.Valid() && other.Valid());
    // The recovery works on what is running when it is called, so both processes must be visible
    // to the scan first.
    ASSERT_TRUE(WaitUntil([] { return ScanFiveMProcesses().gtaFound && ScanFiveMProcesses().fivemFound; }));

    TerminateFiveMProcesses();

    EXPECT_EQ(launcher.WaitForExit(), 1u);
    EXPECT_EQ(gameProcess.WaitForExit(), 1u);
    EXPECT_TRUE(lookalike.Running());
    EXPECT_TRUE(other.Running());
    EXPECT_TRUE(WaitUntil([] { return !IsFiveMRunning(); }));
    // The engine logs process names in lower case, so the names searched for here, the absent ones
    // included, are in lower case as well.
    const std::string log = ReadBytes(data_.File(L"vrq.log"));
    for (const char* line :
         {"] Recuperacao: solicitando encerramento PID ", " (fivem.exe).\r\n", " (fivem_b2699_gtaprocess.exe).\r\n",
          "] Recuperacao: encerrado somente processo FiveM: fivem.exe\r\n",
          "] Recuperacao: encerrado somente processo FiveM: fivem_b2699_gtaprocess.exe\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(log.find("gtaprocess_fivem.exe"), std::string::npos);
    EXPECT_EQ(log.find("notfivem"), std::string::npos);
}

// Two launchers in turn: the first shows a window 399 wide that must be ignored, the second one of
// 800 that must be found and is then hung.
TEST_F(EnginePlatform, TheGameWindowIsFoundAndAHungOneDoesNotAnswer) {
    ASSERT_TRUE(game_.Start(FakeGame::kLauncherExe).Valid());
    const auto start = game_.WaitForLauncher();
    ASSERT_TRUE(start);
    ASSERT_TRUE(game_.Send(FakeRole::Launcher, L"window 399 600 Pequena"));
    ASSERT_NE(WaitForFakeWindow(start->processId), nullptr);
    EXPECT_EQ(FindFiveMWindow(), os::kNoWindow);  // too narrow to be the game's window

    // The first launcher has to be gone before the second starts, so that only one window can be
    // found and commands reach only one launcher.
    ASSERT_TRUE(game_.Send(FakeRole::Launcher, L"exit 0"));
    ASSERT_TRUE(game_.WaitUntilGone(FakeGame::kLauncherExe));
    ASSERT_TRUE(game_.Start(FakeGame::kLauncherExe).Valid());
    // Index 1 asks for the second recorded start; index 0 would return the launcher that has
    // ended.
    const auto again = game_.WaitForLauncher(1);
    ASSERT_TRUE(again);
    ASSERT_TRUE(game_.Send(FakeRole::Launcher, L"window 800 600 FiveM"));
    HWND window = WaitForFakeWindow(again->processId);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindFiveMWindow(), os::PortableWindow(window));
    // A loaded machine may keep one 150 ms probe from an answer; a live window answers soon.
    EXPECT_TRUE(WaitUntil([&] { return os::WindowAnswers(os::PortableWindow(window), 150); }));

    ASSERT_TRUE(game_.Send(FakeRole::Launcher, L"hang 4"));
    // The window must first be seen not answering: without this wait the next check could pass
    // before the hang had begun. Four seconds leave room for many 150 ms probes.
    EXPECT_TRUE(WaitUntil([&] { return !os::WindowAnswers(os::PortableWindow(window), 150); }));
    EXPECT_TRUE(WaitUntil([&] { return os::WindowAnswers(os::PortableWindow(window), 150); }));
}

// Expects the title first, then the children in the order they were asked for, joined by single
// spaces, with static texts and buttons mixed.
TEST_F(EnginePlatform, AWindowsTextIsItsTitleAndItsStaticAndButtonChildren) {
    ASSERT_TRUE(game_.Start(FakeGame::kLauncherExe).Valid());
    const auto start = game_.WaitForLauncher();
    ASSERT_TRUE(start);
    for (const wchar_t* command : {L"window 800 600 FiveM - Erro", L"static Voce foi desconectado",
                                   L"button Tentar novamente", L"static Server restarting"})
        ASSERT_TRUE(game_.Send(FakeRole::Launcher, command));
    HWND window = WaitForFakeWindow(start->processId);
    ASSERT_NE(window, nullptr);
    // The last child asked for; the text is read only once it exists, or the result could be cut
    // short.
    ASSERT_NE(WaitForChild(window, L"Static", L"Server restarting"), nullptr);
    EXPECT_EQ(WindowText(os::PortableWindow(window)),
              L"FiveM - Erro Voce foi desconectado Tentar novamente Server restarting");
}

}  // namespace
