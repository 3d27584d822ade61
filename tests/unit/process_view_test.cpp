// One look at the processes and windows per tick, and FiveM's launcher and game
// held open while monitoring: what each step costs in snapshots and window
// enumerations, and that the answers are those a snapshot would have given.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "monitor/monitor_session.h"
#include "monitor/process_inspection.h"
#include "monitor/shared_look.h"
#include "monitor/window_view.h"
#include "panel/panel_state.h"

namespace {

constexpr const wchar_t* kGameIdentified =
    L"Estado local: processo GTA do FiveM identificado; sessao no servidor nao verificada.";
constexpr const wchar_t* kRunning = L"FiveM detectado em execucao.";

class ProcessViewTest : public EngineTest {
protected:
    static void FreshMachine() {
        sim::Reset();
        DataDir = sim::TempFolder();
        monitorSession = MonitorSession{};
        sim::SetTick(kPlainStart);
        sim::ControlState(ServerEdit).text = L"cidade.exemplo.com:30120";
    }

    // Monitoring with FiveM's launcher and game running and held after the first
    // tick; the game's process id.
    static std::uint32_t MonitorARunningGame() {
        Launcher();
        const std::uint32_t game = Game();
        StartMonitoring(true);
        Tick();
        return game;
    }
};

TEST_F(ProcessViewTest, EveryReaderOfATickSharesOneLookAndAChangeMakesTheNextReaderLookAgain) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> counted;
        int snapshots;
        int enumerations;
    };
    const Case cases[] = {
        {"monitoring off: no step looks", [] {}, [] { Tick(); }, 0, 0},
        {"FiveM closed: the GTA check, restart schedule and presence share one snapshot",
         [] { StartMonitoring(false); }, [] { Tick(); }, 1, 1},
        {"launcher and game held: no snapshot while both run", MonitorARunningGame, [] { Tick(20); }, 0, 20},
        {"only the launcher held: the game must be looked for on every tick",
         [] {
             Launcher();
             StartMonitoring(true);
             Tick();
         },
         [] { Tick(); }, 1, 1},
        {"an attempt that starts Discord: the Steam check after the launch looks again",
         [] {
             sim::ControlState(OpenDiscordBox).checked = true;
             sim::ControlState(OpenSteamBox).checked = true;
             StartMonitoring(true);
         },
         [] {
             Tick();
             EXPECT_EQ(Count(kPreparing), 1u);
         },
         2, 1},
        {"a recovery: the readers after the termination look again",
         [] {
             MonitorARunningGame();
             monitorSession.recoveryRequest.requested = true;
             monitorSession.recoveryRequest.tick = os::TickCount32() - 5000;
             monitorSession.watch.lastHangCheckTick = os::TickCount32();
         },
         [] {
             Tick();
             EXPECT_EQ(sim::Terminations().size(), 2u);
         },
         2, 1},
        {"a connect request: FiveM may be starting, so the readers after it look again",
         [] {
             StartMonitoring(true);
             Tick();
         },
         [] {
             Tick();
             EXPECT_EQ(Count(L"URL enviada ao Explorer (metodo Win+R): fivem://connect/..."), 1u);
         },
         2, 1},
        {"the OCR reader, the window diagnostics and the responsiveness check share one enumeration",
         [] {
             const std::uint32_t game = Game();
             Launcher();
             sim::AddWindow(game, 1280, 720);
             StartMonitoring(false);
         },
         [] {
             Tick();
             EXPECT_EQ(sim::OcrReadingsStarted().size(), 1u);
             EXPECT_EQ(sim::WindowQuestions(), 1);
         },
         0, 1},
        {"outside a tick every question is a look of its own", [] { Launcher(); },
         [] {
             EXPECT_TRUE(IsFiveMRunning());
             EXPECT_TRUE(IsFiveMRunning());
         },
         2, 0},
        {"outside a tick the held processes answer", MonitorARunningGame,
         [] {
             EXPECT_TRUE(IsFiveMRunning());
             EXPECT_TRUE(ScanFiveMProcesses().fivemFound);
         },
         0, 0},
        {"the panel's state with FiveM held",
         [] {
             MonitorARunningGame();
             monitorSession.panelShown = true;
         },
         [] { PushPanelState(false); }, 0, 0},
        {"the panel's state with FiveM closed",
         [] {
             StartMonitoring(false);
             monitorSession.panelShown = true;
         },
         [] { PushPanelState(false); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshMachine();
        c.prepare();
        const int snapshots = sim::Snapshots();
        const int enumerations = sim::WindowEnumerations();
        c.counted();
        EXPECT_EQ(sim::Snapshots() - snapshots, c.snapshots);
        EXPECT_EQ(sim::WindowEnumerations() - enumerations, c.enumerations);
    }
}

TEST_F(ProcessViewTest, AProcessStartedAfterTheTicksSnapshotIsSeenOnTheNextTick) {
    StartMonitoring(false);
    sim::AfterNextSnapshot([] { Launcher(); });
    Tick();  // the GTA check took the snapshot; the presence logic shares it
    EXPECT_EQ(Count(kRunning), 0u);
    EXPECT_FALSE(monitorSession.fivemSeen);
    Tick();
    EXPECT_EQ(Count(kRunning), 1u);
}

// The same run twice, tick by tick: with FiveM held, and with every open refused
// so that each question takes a snapshot. Launchers and games come and go, one
// game's id passes to another program and a later game takes an old id.
class HandlePathScenario : public EngineScenario {
protected:
    struct Moment {
        std::size_t lines;
        std::wstring lastLine;
        std::int32_t absentTicks;
        bool fivemSeen;
        bool gtaSeen;
        std::uint32_t launcherWithoutGtaSinceTick;
        bool operator==(const Moment&) const = default;
    };

    // The moments of the run; snapshots gets the snapshots each tick took.
    std::vector<Moment> Run(bool refuseHandles, std::vector<int>& snapshots, int& mostHeld) {
        sim::Reset();
        DataDir = sim::TempFolder();
        monitorSession = MonitorSession{};
        sim::SetTick(GetParam());
        sim::ControlState(ServerEdit).text = L"";  // attempts count nothing and launch nothing
        sim::RefuseProcessWatch(refuseHandles);
        std::uint32_t launcher = 0;
        std::uint32_t game = 0;
        std::uint32_t secondLauncher = 0;
        const std::vector<std::pair<int, std::function<void()>>> events = {
            {1, [&] { launcher = Launcher(); }},
            {10, [&] { game = Game(); }},
            {30, [&] { sim::RemoveProcess(game); }},  // the launcher alone is no closure
            {45, [&] { game = Game(); }},
            {60, [&] { secondLauncher = Launcher(); }},
            {62, [&] { sim::RemoveProcess(launcher); }},
            {70, [&] { sim::ReuseProcessId(game, L"notepad.exe"); }},  // the game ends, its id lives on
            {75, [&] { sim::RemoveProcess(secondLauncher); }},
            {100, [&] { sim::ReuseProcessId(launcher, L"FiveM_b2699_GTAProcess.exe"); }},
            {104, [&] { sim::RemoveProcessesNamed(L"FiveM_b2699_GTAProcess.exe"); }},
        };
        StartMonitoring(true);
        snapshots.clear();
        mostHeld = 0;
        std::vector<Moment> moments;
        for (int tick = 1; tick <= 130; ++tick) {
            for (const auto& [when, event] : events)
                if (when == tick) event();
            const int before = sim::Snapshots();
            Tick();
            snapshots.push_back(sim::Snapshots() - before);
            const std::vector<std::wstring> messages = Messages();
            const MonitorSession& s = monitorSession;
            moments.push_back({messages.size(), messages.back(), s.absentTicks, s.fivemSeen, s.gtaSeen,
                               s.launcherWithoutGtaSinceTick});
            mostHeld = std::max(mostHeld, sim::HeldProcessHandles());
        }
        return moments;
    }
};

INSTANTIATE_TEST_SUITE_P(Ticks, HandlePathScenario, ::testing::Values(kPlainStart, kNearWrapStart), TickName);

TEST_P(HandlePathScenario, HeldHandlesGiveTheAnswersOfASnapshotOnEveryTick) {
    std::vector<int> heldSnapshots;
    std::vector<int> plainSnapshots;
    int heldAtMost = 0;
    int plainHeldAtMost = 0;
    const std::vector<Moment> held = Run(false, heldSnapshots, heldAtMost);
    const std::vector<Moment> plain = Run(true, plainSnapshots, plainHeldAtMost);
    ASSERT_EQ(held.size(), plain.size());
    for (std::size_t i = 0; i < held.size(); ++i)
        EXPECT_TRUE(held[i] == plain[i]) << "tick " << i + 1 << ": " << ToUtf8(held[i].lastLine) << " / "
                                         << ToUtf8(plain[i].lastLine);
    // The run saw the game identified, the launcher left alone and two closures.
    EXPECT_EQ(Count(kGameIdentified), 1u);
    EXPECT_EQ(Count(kClosedWithReconnect), 2u);
    EXPECT_EQ(heldAtMost, 2);
    EXPECT_EQ(plainHeldAtMost, 0);
    // Ticks 12 to 29: launcher and game run and nothing changes.
    for (int tick = 12; tick <= 29; ++tick) {
        EXPECT_EQ(heldSnapshots[tick - 1], 0) << "tick " << tick;
        EXPECT_EQ(plainSnapshots[tick - 1], 1) << "tick " << tick;
    }
}

TEST_F(ProcessViewTest, AHeldGameThatEndsIsSeenOnTheSameTick) {
    MonitorARunningGame();
    ASSERT_EQ(sim::HeldProcessHandles(), 2);
    sim::RemoveProcessesNamed(L"FiveM_b2699_GTAProcess.exe");
    sim::RemoveProcessesNamed(L"FiveM.exe");
    Tick();
    EXPECT_EQ(monitorSession.absentTicks, 1);
    EXPECT_EQ(sim::HeldProcessHandles(), 0);
    Tick(7);
    EXPECT_EQ(Count(kClosedWithReconnect), 1u);
}

TEST_F(ProcessViewTest, AReusedProcessIdIsNeverMistakenForFiveM) {
    // The game ends between the snapshot that lists it and the open, and another
    // program takes its id: that program is never held.
    StartMonitoring(false);
    const std::uint32_t game = Game();
    sim::AfterNextSnapshot([game] { sim::ReuseProcessId(game, L"notepad.exe"); });
    Tick();
    EXPECT_EQ(Count(kGameIdentified), 1u);  // what the snapshot showed
    EXPECT_EQ(sim::HeldProcessHandles(), 0);
    Tick(8);
    EXPECT_EQ(Count(kClosedWithoutReconnect), 1u);

    // A held game ends and another program takes its id before the next tick.
    FreshMachine();
    const std::uint32_t heldGame = MonitorARunningGame();
    sim::RemoveProcessesNamed(L"FiveM.exe");
    sim::ReuseProcessId(heldGame, L"notepad.exe");
    Tick();
    EXPECT_EQ(monitorSession.absentTicks, 1);
    EXPECT_EQ(sim::HeldProcessHandles(), 0);

    // A new game under an old id is FiveM running, as a snapshot says, and is held anew.
    sim::ReuseProcessId(heldGame, L"FiveM_b2699_GTAProcess.exe");
    Tick();
    EXPECT_EQ(monitorSession.absentTicks, 0);
    EXPECT_EQ(sim::HeldProcessHandles(), 1);
}

TEST_F(ProcessViewTest, AGameThatAppearsWhileOnlyTheLauncherIsHeldIsIdentifiedOnThatTick) {
    Launcher();
    StartMonitoring(true);
    Tick();
    ASSERT_EQ(sim::HeldProcessHandles(), 1);
    Game();
    Tick();
    EXPECT_EQ(Count(kGameIdentified), 1u);
    EXPECT_EQ(sim::HeldProcessHandles(), 2);
}

TEST_F(ProcessViewTest, ASecondLauncherTakesOverWhenTheHeldOneEnds) {
    const std::uint32_t first = Launcher();
    Game();
    StartMonitoring(false);
    Tick();
    const std::uint32_t second = Launcher();
    sim::RemoveProcess(first);
    sim::RemoveProcessesNamed(L"FiveM_b2699_GTAProcess.exe");
    Tick();  // the game gone, the launcher still there: no closure, and the second one held
    EXPECT_EQ(monitorSession.absentTicks, 0);
    EXPECT_EQ(sim::HeldProcessHandles(), 1);
    sim::RemoveProcess(second);
    Tick();
    EXPECT_EQ(monitorSession.absentTicks, 1);
    EXPECT_EQ(sim::HeldProcessHandles(), 0);
}

TEST_F(ProcessViewTest, NothingIsHeldWhileMonitoringIsOffNorThisProgramEver) {
    MonitorARunningGame();
    ASSERT_EQ(sim::HeldProcessHandles(), 2);
    ToggleMonitoring();
    EXPECT_EQ(sim::HeldProcessHandles(), 0);
    Tick(4);
    EXPECT_TRUE(IsFiveMRunning());
    EXPECT_EQ(sim::HeldProcessHandles(), 0);

    FreshMachine();
    sim::SetOwnProcessId(sim::AddProcess(L"FiveM.exe"));
    StartMonitoring(false);
    Tick(4);
    EXPECT_EQ(sim::HeldProcessHandles(), 0);
    EXPECT_FALSE(monitorSession.fivemSeen);
}

TEST_F(ProcessViewTest, ScanAnswersAsASnapshotWouldInsideAndOutsideATick) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool insideATick;
        bool fivemFound;
        bool gtaFound;
        int snapshots;
        int held;
    };
    const Case cases[] = {
        {"the launcher gone, the game held: the launcher is looked for",
         [] {
             MonitorARunningGame();
             sim::RemoveProcessesNamed(L"FiveM.exe");
         },
         false, false, true, 1, 1},
        {"the same inside a tick's look",
         [] {
             MonitorARunningGame();
             sim::RemoveProcessesNamed(L"FiveM.exe");
         },
         true, false, true, 1, 1},
        {"nothing held, the launcher alone", [] { Launcher(); }, false, true, false, 1, 0},
        {"nothing held, the launcher and the game listed before other programs",
         [] {
             Launcher();
             Game();
             sim::AddProcess(L"explorer.exe");
         },
         false, true, true, 1, 0},
        {"nothing held, nothing running", [] {}, true, false, false, 1, 0},
        {"both held and running", [] { MonitorARunningGame(); }, true, true, true, 0, 2},
        {"their images cannot be read: nothing is held, the snapshot answers",
         [] {
             sim::FailCall(sim::Fault::ImagePathOf, 1, true);
             MonitorARunningGame();
         },
         false, true, true, 1, 0},
        {"the game ended and the snapshot fails: its handle is let go all the same",
         [] {
             MonitorARunningGame();
             sim::RemoveProcessesNamed(L"FiveM_b2699_GTAProcess.exe");
             sim::FailCall(sim::Fault::SnapshotProcesses);
         },
         false, false, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshMachine();
        c.prepare();
        const int snapshots = sim::Snapshots();
        FiveMProcessScan scan;
        if (c.insideATick) {
            const SharedLook look;
            scan = ScanFiveMProcesses();
            EXPECT_EQ(IsFiveMLauncherRunning(), c.fivemFound);
        } else {
            scan = ScanFiveMProcesses();
        }
        EXPECT_EQ(scan.fivemFound, c.fivemFound);
        EXPECT_EQ(scan.gtaFound, c.gtaFound);
        EXPECT_EQ(sim::Snapshots() - snapshots, c.snapshots);
        EXPECT_EQ(sim::HeldProcessHandles(), c.held);
    }
}

TEST_F(ProcessViewTest, ALookKeepsItsAnswersAndTheNextLookSeesTheChange) {
    // A held launcher that ends during a look is still running for that look.
    MonitorARunningGame();
    const int snapshots = sim::Snapshots();
    {
        const SharedLook look;
        EXPECT_TRUE(IsFiveMLauncherRunning());
        sim::RemoveProcessesNamed(L"FiveM.exe");
        EXPECT_TRUE(IsFiveMLauncherRunning());
        EXPECT_EQ(sim::Snapshots(), snapshots);
    }
    EXPECT_FALSE(IsFiveMLauncherRunning());
    EXPECT_EQ(sim::HeldProcessHandles(), 1);

    // Outside a tick, with nothing held, the launcher's question looks anew each time.
    FreshMachine();
    const std::uint32_t launcher = Launcher();
    EXPECT_TRUE(IsFiveMLauncherRunning());
    sim::RemoveProcess(launcher);
    EXPECT_FALSE(IsFiveMLauncherRunning());

    // Either process held and running answers the presence question without a snapshot.
    FreshMachine();
    MonitorARunningGame();
    sim::RemoveProcessesNamed(L"FiveM.exe");
    const int before = sim::Snapshots();
    EXPECT_TRUE(IsAnyFiveMProcessRunning());
    EXPECT_EQ(sim::Snapshots(), before);
}

TEST_F(ProcessViewTest, TheHeldProcessIsTheFirstRunningOneTheLastSnapshotListed) {
    // Two of each: one launcher and one game held.
    Launcher();
    Launcher();
    Game();
    Game();
    StartMonitoring(true);
    Tick();
    EXPECT_EQ(sim::HeldProcessHandles(), 2);

    // A held launcher the snapshot still lists stays held, even when it could not be opened again.
    FreshMachine();
    Launcher();
    StartMonitoring(true);
    Tick();
    ASSERT_EQ(sim::HeldProcessHandles(), 1);
    sim::FailCall(sim::Fault::ImagePathOf, 1, true);
    Tick();
    EXPECT_EQ(sim::HeldProcessHandles(), 1);

    // The held launcher ends and another starts: a snapshot taken before the old
    // one is asked about holds the new one, whose windows are then FiveM's
    // without reading its image path.
    FreshMachine();
    const std::uint32_t first = Launcher();
    StartMonitoring(true);
    Tick();
    sim::RemoveProcess(first);
    const std::uint32_t second = Launcher();
    const os::WindowHandle window = sim::AddWindow(second, 640, 480);
    {
        const SharedLook look;
        EXPECT_FALSE(IsFiveMGameRunning());
    }
    sim::FailCall(sim::Fault::ProcessImagePath, 1, true);
    ASSERT_EQ(ShownFiveMWindows().size(), 1u);
    EXPECT_EQ(ShownFiveMWindows()[0].handle, window);

    // The same when the held launcher was found ended earlier in the look.
    FreshMachine();
    const std::uint32_t heldFirst = Launcher();
    Game();
    StartMonitoring(true);
    Tick();
    sim::RemoveProcess(heldFirst);
    const os::WindowHandle secondWindow = sim::AddWindow(Launcher(), 640, 480);
    sim::FailCall(sim::Fault::ProcessImagePath, 1, true);
    {
        const SharedLook look;
        EXPECT_TRUE(IsFiveMLauncherRunning());
        ASSERT_EQ(ShownFiveMWindows().size(), 1u);
        EXPECT_EQ(ShownFiveMWindows()[0].handle, secondWindow);
    }
}

}  // namespace
