// Controlled recovery and suspension: the 5 s settle, the fixed 30-minute
// window of 3, what suspension stops and what it leaves running, and which
// processes a recovery may end.
#include "monitor/recovery.h"

#include "app/window_commands.h"
#include "engine_fixture.h"
#include "monitor/monitor_session.h"
#include "monitor/suspension.h"
#include "os/clock.h"

namespace {

// Carries the attempt number in the text, so a test that compares it checks the count within the
// window as well as the scheduling: the second recovery must read "(tentativa 2/3)".
std::wstring Scheduled(int n) {
    return L"RR/desconexao confirmada em log local: recuperacao FiveM agendada (tentativa " + std::to_wstring(n) +
           L"/3).";
}
constexpr const wchar_t* kLimitLine = L"RR/desconexao: limite de 3 recuperacoes em 30 minutos; tentativa suspensa.";

}  // namespace

// Every test starts with monitoring on and FiveM open and identified. From there the tests write
// requests and ticks straight into monitorSession and move the simulated clock, calling either one
// step of the recovery or a whole Tick. A tick is 250 ms, so the 5 s settle shows up as 20 ticks.
class RecoveryTest : public EngineTest {
protected:
    // Two tests with a loop call this again to begin each case afresh, so whatever is added here
    // also runs in the middle of those tests.
    void SetUp() override {
        EngineTest::SetUp();
        UseWebhook();
        OpenFiveM();
        StartMonitoring(true);
        Tick();  // the game is identified
    }

    // Returns the game's process.
    std::uint32_t OpenFiveM() {
        // The process id returned is the game's and not the launcher's, because tests attach the
        // disconnect window to it.
        Launcher();
        return Game();
    }

    // A detector's request, processed once it has settled.
    static void RequestAndSettle() {
        // Raises the request as a detector would, then calls ProcessRecoveryRequest directly, so
        // no other step of a tick takes part. The clock is 5 s later on return, which the tests
        // that compute window edges must count in.
        monitorSession.recoveryRequest.requested = true;
        monitorSession.recoveryRequest.tick = os::TickCount32();
        // Exactly the settle time: 1 ms less and the request would still be waiting.
        sim::AdvanceTick(5000);
        ProcessRecoveryRequest();
    }
};

// Each round moves the clock by 5 s of settling and 60 s of play, so the refusals come some 200 s
// after the start, far inside the 30 minutes. A refusal schedules nothing, but it does not suspend
// reconnection either.
TEST_F(RecoveryTest, ThreeRecoveriesFitInThirtyMinutesAndEveryFurtherRequestIsRefused) {
    for (int n = 1; n <= 3; ++n) {
        RequestAndSettle();
        EXPECT_EQ(Messages().back(), Scheduled(n));
        EXPECT_TRUE(monitorSession.scheduledRecovery.pending);
        // Runs without moving the clock: a recovery is due as soon as it is scheduled.
        RunPendingRecovery();
        EXPECT_EQ(Messages().back(), L"FiveM reiniciado por erro de conexao. Nova tentativa agendada em 5 segundos.");
        // The recovery has just ended FiveM. Were it left closed, the next request would become an
        // ordinary attempt and use up none of the three.
        OpenFiveM();
        sim::AdvanceTick(60000);
    }
    for (int refused = 1; refused <= 2; ++refused) {
        RequestAndSettle();
        EXPECT_EQ(Messages().back(), kLimitLine);
        EXPECT_FALSE(monitorSession.scheduledRecovery.pending);
        EXPECT_FALSE(monitorSession.reconnectSuspended);
    }
    // Waits for all 9 posts before the notices are counted, so that a late one cannot make a count
    // too low.
    ASSERT_TRUE(sim::WaitForHttpsPosts(1 + 3 * 2 + 2));  // the start notice, then two per recovery
    EXPECT_EQ(NoticesContaining("VRQ: desconexao em log; reinicio controlado do FiveM em andamento."), 3u);
    EXPECT_EQ(NoticesContaining("FiveM encerrado para recuperar erro de conexao. Nova tentativa em 5 segundos."), 3u);
    EXPECT_EQ(NoticesContaining("VRQ: desconexao persistente; tentativas suspensas para seguranca."), 2u);
}

// The recoveries fall at 0, 605 and 1210 s, so a window measured from the latest one would end
// much later than the one tested here. Stopping and starting monitoring in between must not reset
// the count.
TEST_F(RecoveryTest, TheWindowIsFixedFromItsFirstRecoveryAndOutlivesMonitoringRuns) {
    RequestAndSettle();
    const std::uint32_t first = os::TickCount32();
    // Cleared by hand instead of run: FiveM stays open, and the next request is not dropped for
    // arriving while a recovery is pending.
    monitorSession.scheduledRecovery.pending = false;
    for (int n = 2; n <= 3; ++n) {
        sim::AdvanceTick(600000);
        RequestAndSettle();
        monitorSession.scheduledRecovery.pending = false;
    }
    ToggleMonitoring();  // stop
    StartMonitoring(true);
    monitorSession.recoveryRequest.requested = true;
    // Stamped 5 s before the window's last millisecond, so the request has just settled when the
    // clock reaches that edge. Any refusal then comes from the limit and not from the settle.
    monitorSession.recoveryRequest.tick = first + 1800000 - 5000;
    sim::AdvanceTick(first + 1800000 - os::TickCount32());
    ProcessRecoveryRequest();
    EXPECT_EQ(Messages().back(), kLimitLine);  // exactly 30 minutes: still the same window

    // The refusal used up the request, so it is raised again. Its old stamp still stands and is
    // long settled, which leaves the 1 ms step as the only thing that changes the outcome.
    monitorSession.recoveryRequest.requested = true;
    sim::AdvanceTick(1);
    ProcessRecoveryRequest();
    EXPECT_EQ(Messages().back(), Scheduled(1));  // 30 minutes and 1 ms: a new window
}

TEST_F(RecoveryTest, AScheduledRecoveryHoldsOffTheDetectorsFor120Seconds) {
    // A last recovery tick of 0 means none. Taken as a real time, it would lie only 50 s back and
    // wrongly hold the detectors off.
    EXPECT_FALSE(RecoveryRecentlyScheduled(50000));  // none yet, even soon after the counter began
    // The recovery is scheduled but not run, so the 120 s count from the scheduling. The edge
    // belongs to the hold: 120000 ms still holds, 120001 does not.
    RequestAndSettle();
    const std::uint32_t scheduled = os::TickCount32();
    EXPECT_TRUE(RecoveryRecentlyScheduled(scheduled + 120000));
    EXPECT_FALSE(RecoveryRecentlyScheduled(scheduled + 120001));
}

// The one rule of the three detectors, at each of its edges; only the log
// watcher asks while a recovery is pending.
TEST_F(RecoveryTest, ADetectorMayAskOnlyPastTheLoadWindowAndTheLastRequests) {
    // The two times are ages, turned into absolute ticks in the loop. The last two columns are the
    // answers expected for HoldBack and for AskAnyway.
    struct Case {
        const char* name;
        std::uint32_t sinceConnectRequest;  // 0: none made
        std::uint32_t sinceLastRecovery;    // 0: none scheduled
        bool requested;
        bool pending;
        bool holdingBackMayAsk;
        bool askingAnywayMayAsk;
    };
    // The two edges differ: the load window is over at exactly 360000 ms, while a recovery still
    // blocks at exactly 120000 ms. AskAnyway lifts only the block of a pending recovery; a waiting
    // request or the load window still refuses it, as the last two rows show.
    const Case cases[] = {
        {"nothing in the way", 0, 0, false, false, true, true},
        {"last ms of the load window", 359999, 0, false, false, false, false},
        {"load window just over", 360000, 0, false, false, true, true},
        {"a request waits", 0, 0, true, false, false, false},
        {"recovery 120 s ago", 0, 120000, false, false, false, false},
        {"recovery 120 s and 1 ms ago", 0, 120001, false, false, true, true},
        {"a recovery is pending", 0, 0, false, true, false, true},
        {"pending, and a request waits", 0, 0, true, true, false, false},
        {"pending, within the load window", 1000, 0, false, true, false, false},
    };
    // Moves the clock well past the largest age, 360000 ms, so that no subtraction below wraps
    // round or lands on 0, which would read as "none".
    sim::AdvanceTick(1000000);
    const std::uint32_t now = os::TickCount32();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        monitorSession.connectRequestTick = c.sinceConnectRequest == 0 ? 0 : now - c.sinceConnectRequest;
        monitorSession.lastRecoveryTick = c.sinceLastRecovery == 0 ? 0 : now - c.sinceLastRecovery;
        monitorSession.recoveryRequest.requested = c.requested;
        monitorSession.scheduledRecovery.pending = c.pending;
        EXPECT_EQ(MayRequestRecovery(now, WhileRecoveryPending::HoldBack), c.holdingBackMayAsk);
        EXPECT_EQ(MayRequestRecovery(now, WhileRecoveryPending::AskAnyway), c.askingAnywayMayAsk);
    }
}

TEST_F(RecoveryTest, ARequestWhileARecoveryIsPendingIsDropped) {
    monitorSession.scheduledRecovery.pending = true;
    // Still ahead after the 5 s settle, so the request meets a recovery that is not yet due.
    monitorSession.scheduledRecovery.dueTick = os::TickCount32() + 60000;
    RequestAndSettle();
    // The request is used up, not kept for after the pending recovery, and it does not count
    // towards the three.
    EXPECT_FALSE(monitorSession.recoveryRequest.requested);
    EXPECT_EQ(monitorSession.recoveriesInWindow, 0);
    EXPECT_EQ(Count(Scheduled(1)), 0u);
}

// With the counter's top bit set, a due tick never written would lie in the future.
TEST_F(RecoveryTest, AScheduledRecoveryIsDueAtOnceWhateverTheTickCount) {
    sim::SetTick(kTopBitStart);
    RequestAndSettle();
    RunPendingRecovery();
    // The launcher and the game are both ended by this one call, with no clock step after the
    // scheduling.
    EXPECT_EQ(sim::Terminations().size(), 2u);
}

// Just after the counter wrapped, a window start of 0 must not pass for a window.
TEST_F(RecoveryTest, TheWindowStartsAtTheFirstRecoveryEvenRightAfterTheCounterWrapped) {
    // The value is 1000 past 2^32, so the 32-bit counter reads 1000 and the first recovery falls
    // at tick 6000. If a start of 0 passed for a window, the last request, at tick 1806000, would
    // be 1806 s into it and open a new one with attempt 1. Measured from tick 6000 it is exactly
    // 30 minutes in and must be refused.
    sim::SetTick(0x1'0000'0000ull + 1000);
    // The tick at which the first pass of the loop will schedule, after its settle.
    const std::uint32_t first = os::TickCount32() + 5000;
    for (int n = 1; n <= 3; ++n) {
        RequestAndSettle();
        EXPECT_EQ(Messages().back(), Scheduled(n));
        monitorSession.scheduledRecovery.pending = false;
        sim::AdvanceTick(60000);
    }
    monitorSession.recoveryRequest.requested = true;
    monitorSession.recoveryRequest.tick = first + 1800000 - 5000;
    sim::AdvanceTick(first + 1800000 - os::TickCount32());
    ProcessRecoveryRequest();
    EXPECT_EQ(Messages().back(), kLimitLine);
}

TEST_F(RecoveryTest, ARequestSettlesForFiveSecondsFirst) {
    monitorSession.recoveryRequest.requested = true;
    monitorSession.recoveryRequest.tick = os::TickCount32();
    // One millisecond short: the request must stay raised, since a later call has to find it and
    // act on it.
    sim::AdvanceTick(4999);
    ProcessRecoveryRequest();
    EXPECT_TRUE(monitorSession.recoveryRequest.requested);
    EXPECT_FALSE(monitorSession.scheduledRecovery.pending);
    sim::AdvanceTick(1);
    ProcessRecoveryRequest();
    EXPECT_FALSE(monitorSession.recoveryRequest.requested);
    EXPECT_EQ(Messages().back(), Scheduled(1));
}

TEST_F(RecoveryTest, ARequestWhileFiveMIsClosedBecomesAnOrdinaryAttempt) {
    sim::RemoveProcessesNamed(L"FiveM.exe");
    sim::RemoveProcessesNamed(L"FiveM_b2699_GTAProcess.exe");
    // Set by hand so that the check below shows the request clearing them.
    monitorSession.gtaSeen = monitorSession.fivemSeen = true;
    RequestAndSettle();
    EXPECT_EQ(Messages().back(), L"FiveM ja fechado; abertura agendada.");
    // No process had to be ended, so this spends none of the three recoveries. The next attempt is
    // due 5 s after the request was processed.
    EXPECT_EQ(monitorSession.recoveriesInWindow, 0);
    EXPECT_FALSE(monitorSession.gtaSeen || monitorSession.fivemSeen || monitorSession.scheduledRecovery.pending);
    EXPECT_EQ(monitorSession.nextAttemptTick, os::TickCount32() + 5000);
}

TEST_F(RecoveryTest, AScheduledRecoveryIsDroppedSilentlyWhenTheBoxIsUnchecked) {
    monitorSession.scheduledRecovery.pending = true;
    monitorSession.scheduledRecovery.dueTick = os::TickCount32() + 250;
    const std::size_t lines = Messages().size();
    // The box is unchecked, its command run and the box checked again before any tick passes. The
    // recovery must therefore be dropped by the command itself; a look at the box on the due tick
    // would find it checked and go ahead.
    sim::ControlState(AutoReconnectBox).checked = false;
    RunButtonCommand(AutoReconnectBox);
    sim::ControlState(AutoReconnectBox).checked = true;
    // Four ticks are 1 s, well past the due time of 250 ms.
    Tick(4);
    EXPECT_FALSE(monitorSession.scheduledRecovery.pending);
    EXPECT_TRUE(sim::Terminations().empty());
    EXPECT_EQ(Messages().size(), lines);
}

// The game shows a restart screen for 2 s, then carries on. The box is set for
// the tick that raises the request, for the next 6 s (the request would settle
// in 5) and, an hour later, for 10 s more.
TEST_F(RecoveryTest, OnlyARequestThatSettlesWithTheBoxCheckedEndsFiveM) {
    struct Case {
        const char* name;
        bool boxAtRequest;
        bool boxWhileSettling;
        bool boxAnHourLater;
        bool ended;
    };
    const Case cases[] = {
        {"checked throughout", true, true, true, true},
        {"unchecked throughout", false, false, false, false},
        {"ticked an hour after a request raised while unchecked", false, false, true, false},
        {"unchecked before the request settled, ticked an hour later", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const os::WindowHandle screen = sim::AddWindow(OpenFiveM(), 1280, 720);
        sim::SetWindowTitle(screen, L"FiveM");
        sim::AddChildControl(screen, L"Static", L"Disconnected by server: server restarting");
        sim::ControlState(AutoReconnectBox).checked = c.boxAtRequest;
        // The window's text raises the request whether or not the box is checked, so the next
        // check holds in all four cases. The box decides only what becomes of the request.
        Tick();
        EXPECT_TRUE(monitorSession.recoveryRequest.requested);
        sim::ControlState(AutoReconnectBox).checked = c.boxWhileSettling;
        // With the tick above this makes 8 ticks, the 2 s the screen is shown. The 17 ticks after
        // its removal bring the total to 24, or 6 s, which is past the settle.
        Tick(7);
        sim::RemoveWindow(screen);
        Tick(17);
        EXPECT_EQ(Count(L"RR confirmado na janela; aguardando recuperacao autorizada."), 1u);  // never repeated
        // An old request that had survived would be long settled by now and would end FiveM as
        // soon as the box is ticked.
        sim::AdvanceTick(3600000);
        const std::size_t lines = Messages().size();
        sim::ControlState(AutoReconnectBox).checked = c.boxAnHourLater;
        Tick(40);
        EXPECT_EQ(!sim::Terminations().empty(), c.ended);
        if (!c.ended) {
            EXPECT_EQ(Messages().size(), lines);  // ticking the box started nothing
        }
    }
}

TEST_F(RecoveryTest, NewEvidenceAfterADroppedRequestIsActedOn) {
    const std::uint32_t game = OpenFiveM();
    sim::ControlState(AutoReconnectBox).checked = false;
    monitorSession.recoveryRequest.requested = true;
    monitorSession.recoveryRequest.tick = os::TickCount32();
    // Ten seconds with the box unchecked, twice the settle, so the request has had time to be
    // dropped.
    Tick(40);
    sim::ControlState(AutoReconnectBox).checked = true;
    Tick();
    EXPECT_FALSE(monitorSession.recoveryRequest.requested);  // dropped, not acted on
    EXPECT_TRUE(sim::Terminations().empty());
    const os::WindowHandle screen = sim::AddWindow(game, 1280, 720);
    sim::AddChildControl(screen, L"Static", L"Disconnected by server: server restarting");
    // One tick for the window to be noticed and 20 for the 5 s settle. The new request starts its
    // own settle and takes nothing from the old one.
    EXPECT_EQ(TicksUntil(L"Recuperacao: iniciando encerramento controlado do FiveM; VRQ preservado.", 40), 21);
}

// Stopping monitoring forgets a disowned request, and the next run's own evidence is acted on.
TEST_F(RecoveryTest, ARequestDisownedInAnEarlierRunDropsNothingOfTheNext) {
    const std::uint32_t game = OpenFiveM();
    sim::ControlState(AutoReconnectBox).checked = false;
    monitorSession.recoveryRequest.requested = true;
    monitorSession.recoveryRequest.tick = os::TickCount32();
    Tick();
    ToggleMonitoring();  // off
    StartMonitoring(true);
    const os::WindowHandle screen = sim::AddWindow(game, 1280, 720);
    sim::AddChildControl(screen, L"Static", L"Disconnected by server: server restarting");
    // If the drop of the first run carried over, it would swallow this request too and the line
    // would not appear within the 40 ticks.
    EXPECT_EQ(TicksUntil(L"Recuperacao: iniciando encerramento controlado do FiveM; VRQ preservado.", 40), 21);
}

TEST_F(RecoveryTest, ARecoveryDueWhileMonitoringIsOffIsDropped) {
    monitorSession.scheduledRecovery.pending = true;
    monitorSession.scheduledRecovery.dueTick = os::TickCount32();
    // Set directly instead of through ToggleMonitoring, so that RunPendingRecovery itself meets a
    // due recovery with monitoring off.
    monitorSession.monitoringActive = false;
    RunPendingRecovery();
    EXPECT_FALSE(monitorSession.scheduledRecovery.pending);
    EXPECT_TRUE(sim::Terminations().empty());
}

TEST_F(RecoveryTest, ARecoveryIsCarriedOutOnItsDueTickAndReopensThroughAnAttempt) {
    monitorSession.recoveryRequest.requested = true;
    monitorSession.recoveryRequest.tick = os::TickCount32();
    monitorSession.requestGuardActive = true;  // a request went out just now: the recovery lifts its guard
    monitorSession.lastRequestTick = os::TickCount32();
    // The 5 s settle is 20 ticks of 250 ms. Scheduling and carrying out happen on the same tick,
    // or this would be 21.
    EXPECT_EQ(TicksUntil(L"Recuperacao: iniciando encerramento controlado do FiveM; VRQ preservado.", 40), 20);
    EXPECT_EQ(Count(L"Recuperacao: iniciando encerramento controlado do FiveM; VRQ preservado."), 1u);
    ASSERT_EQ(sim::Terminations().size(), 2u);
    for (const auto& t : sim::Terminations())
        EXPECT_EQ(t.exitCode, 1u);
    // Each process handle opened to end a process must have been closed again.
    EXPECT_EQ(sim::OpenProcessHandles(), 0);
    EXPECT_FALSE(monitorSession.gtaSeen || monitorSession.fivemSeen || monitorSession.requestGuardActive);
    // Another 5 s pass between the end of FiveM and the preparation of the attempt that reopens
    // it.
    EXPECT_EQ(TicksUntil(kPreparing, 40), 20);
    EXPECT_EQ(Count(kClosedWithReconnect), 0u);  // no closure line: fivemSeen was cleared
}

// A recovery ends the wait an attempt or a request was in: the next attempt comes 5 s later.
TEST_F(RecoveryTest, ARecoveryEndsAnyWait) {
    for (const bool preparing : {false, true}) {
        SCOPED_TRACE(preparing ? "dependency wait" : "launch wait");
        SetUp();
        // Gives the dependency wait something that does not arrive, so only the recovery can end
        // that wait.
        sim::ControlState(OpenDiscordBox).checked = true;  // Discord never starts
        (preparing ? monitorSession.attemptWait.preparingDependencies : monitorSession.attemptWait.awaitingLaunch) =
            true;
        // Both waits are stamped as just begun, so neither can end by running out of time during
        // the test.
        monitorSession.attemptWait.dependenciesSinceTick = monitorSession.attemptWait.launchRequestTick =
            os::TickCount32();
        monitorSession.recoveryRequest.requested = true;
        // Already settled, so the recovery starts on the first tick.
        monitorSession.recoveryRequest.tick = os::TickCount32() - 5000;
        EXPECT_EQ(TicksUntil(L"Recuperacao: iniciando encerramento controlado do FiveM; VRQ preservado.", 1), 1);
        EXPECT_EQ(TicksUntil(kPreparing, 40), 20);
    }
}

TEST_F(RecoveryTest, SuspensionStopsEveryAutomaticStepButNotWatching) {
    SuspendReconnect(L"Janela: desconexao sem motivo confirmado.");
    // A second suspension while one is in force changes nothing and logs nothing: the first reason
    // stands.
    SuspendReconnect(L"Log: desconexao/rejeicao sem motivo confirmado.");
    EXPECT_EQ(Count(std::wstring(L"Janela: desconexao sem motivo confirmado.") + kSuspended), 1u);
    EXPECT_EQ(Count(std::wstring(L"Log: desconexao/rejeicao sem motivo confirmado.") + kSuspended), 0u);

    monitorSession.recoveryRequest.requested = true;
    monitorSession.recoveryRequest.tick = os::TickCount32();
    monitorSession.connectRequestTick = os::TickCount32();
    Tick(1500);  // past the settle, the launcher rule's 15 s and the 6-minute load watch
    // Suspension leaves a later request raised but unprocessed, unlike an unchecked box, which
    // drops it.
    EXPECT_TRUE(monitorSession.recoveryRequest.requested);
    EXPECT_FALSE(monitorSession.loadWatchDone);
    EXPECT_TRUE(sim::Terminations().empty());
    sim::RemoveProcessesNamed(L"FiveM_b2699_GTAProcess.exe");
    sim::RemoveProcessesNamed(L"FiveM.exe");
    // 25 s is five times the usual 5 s before a new attempt, so one would have shown by now.
    Tick(100);
    EXPECT_EQ(Count(kClosedWithoutReconnect), 1u);  // closures are still seen and logged
    EXPECT_EQ(Count(kPreparing), 0u);

    ToggleMonitoring();
    EXPECT_FALSE(monitorSession.reconnectSuspended);  // stopping clears it too
    StartMonitoring(true);
    EXPECT_FALSE(monitorSession.reconnectSuspended);
    // FiveM is closed and nothing is suspended any more, so the new run prepares an attempt on its
    // first tick.
    EXPECT_EQ(TicksUntil(kPreparing, 4), 1);
}

TEST_F(RecoveryTest, PunishmentsCarryTheirOwnReasons) {
    // True selects the platform licence's reason, false the administrative punishment's.
    SuspendForPunishment(true);
    EXPECT_EQ(Messages().back(), std::wstring(L"Restricao de licenca da plataforma.") + kSuspended);
    // A second suspension would be ignored while the first is in force, so monitoring is restarted
    // to let the other reason be logged.
    ToggleMonitoring();
    StartMonitoring(true);
    // Every waiting step is set by hand to show that suspending cancels what is already under way,
    // a raised request included.
    monitorSession.attemptWait.preparingDependencies = monitorSession.attemptWait.awaitingLaunch =
        monitorSession.scheduledRecovery.pending = true;
    monitorSession.recoveryRequest.requested = true;
    SuspendForPunishment(false);
    EXPECT_EQ(Messages().back(), std::wstring(L"Indicio explicito de punicao administrativa.") + kSuspended);
    EXPECT_FALSE(monitorSession.attemptWait.preparingDependencies || monitorSession.attemptWait.awaitingLaunch ||
                 monitorSession.scheduledRecovery.pending || monitorSession.recoveryRequest.requested);
}

// Starts no monitoring: these tests call TerminateFiveMProcesses directly on a simulated process
// list.
class TerminationTest : public SimTest {};

// Whose image cannot be read is not known to be FiveM's: it is left running.
TEST_F(TerminationTest, AProcessWhoseImageCannotBeReadIsNotEnded) {
    sim::AddProcess(L"FiveM.exe", L"C:\\FiveM\\FiveM.exe");
    sim::FailCall(sim::Fault::ImagePathOf, 1, true);
    TerminateFiveMProcesses();
    EXPECT_TRUE(sim::Terminations().empty());
    // The handle must be released on this early way out too.
    EXPECT_EQ(sim::OpenProcessHandles(), 0);
}

TEST_F(TerminationTest, OnlyFiveMsOwnProcessesAreEnded) {
    struct Case {
        const wchar_t* name;
        const wchar_t* imagePath;
        bool ended;
    };
    // Name and image must both be FiveM's, whatever the letter case. "FiveM_b2699_GTAProcess.exe"
    // running notepad's image is spared, and so is "fivem_.exe", which has nothing between the
    // underscore and the extension.
    const Case cases[] = {
        {L"FiveM.exe", L"C:\\FiveM\\FiveM.exe", true},
        {L"FiveM_b2699_GTAProcess.exe", L"C:\\FiveM\\FiveM_b2699_GTAProcess.exe", true},
        {L"fivem_ChromeBrowser.exe", L"C:\\FiveM\\FiveM_ChromeBrowser.exe", true},
        {L"FiveM_b2699_GTAProcess.exe", L"C:\\Outro\\notepad.exe", false},  // the id now belongs to another image
        {L"fivem_.exe", L"C:\\FiveM\\fivem_.exe", false},
        {L"GTA5.exe", L"C:\\GTA\\GTA5.exe", false},
        {L"steam.exe", L"C:\\Steam\\steam.exe", false},
    };
    std::vector<std::uint32_t> ids;
    for (const Case& c : cases)
        ids.push_back(sim::AddProcess(c.name, c.imagePath));
    // The program's own process has a name and an image that would both match, so only its process
    // id keeps it from being ended.
    sim::SetOwnProcessId(sim::AddProcess(L"fivem.exe", L"C:\\VRQ\\fivem.exe"));
    TerminateFiveMProcesses();

    std::vector<std::uint32_t> ended;
    for (const auto& t : sim::Terminations())
        ended.push_back(t.processId);
    std::vector<std::uint32_t> expected;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        if (cases[i].ended) expected.push_back(ids[i]);
    // Compares the order as well: processes are ended in the order they were listed.
    EXPECT_EQ(ended, expected);
    EXPECT_EQ(sim::OpenProcessHandles(), 0);
    // Two lines for each process ended, the request and the success, so 6 here; the spared ones
    // leave no line.
    EXPECT_EQ(FileLines(L"vrq.log").size(), 2 * expected.size());
    // Skips the 22-character prefix of the log line. The name is logged in lower case although the
    // process was added as "FiveM.exe".
    EXPECT_EQ(FileLines(L"vrq.log")[0].substr(22),
              "Recuperacao: solicitando encerramento PID " + std::to_string(ids[0]) + " (fivem.exe).");
    EXPECT_EQ(FileLines(L"vrq.log")[1].substr(22), "Recuperacao: encerrado somente processo FiveM: fivem.exe");
}

// Its handle still names the FiveM image, but there is nothing left to end.
TEST_F(TerminationTest, AProcessThatExitsOnceOpenedIsNotAskedToEnd) {
    const std::uint32_t launcher = sim::AddProcess(L"FiveM.exe");
    sim::AddProcess(L"FiveM_b2699_GTAProcess.exe");
    // Strikes the first process opened, the launcher; the game after it must still be ended.
    sim::FailCall(sim::Fault::ProcessEndsOnceOpened, 1);
    TerminateFiveMProcesses();
    ASSERT_EQ(sim::Terminations().size(), 1u);
    EXPECT_EQ(sim::Terminations()[0].imageName, L"FiveM_b2699_GTAProcess.exe");
    const auto lines = FileLines(L"vrq.log");
    ASSERT_EQ(lines.size(), 2u);
    // The space after the number keeps a short id from matching the start of a longer one, such as
    // 12 in 120.
    EXPECT_EQ(lines[0].substr(22).find("PID " + std::to_string(launcher) + " "), std::string::npos);
    EXPECT_EQ(sim::OpenProcessHandles(), 0);
}

TEST_F(TerminationTest, WithoutAProcessListNothingIsEnded) {
    sim::AddProcess(L"FiveM.exe");
    sim::FailCall(sim::Fault::SnapshotProcesses, 1);
    TerminateFiveMProcesses();
    EXPECT_TRUE(sim::Terminations().empty());
    // Without a list the call returns silently, with no line to tell of the failure.
    EXPECT_TRUE(FileLines(L"vrq.log").empty());
}

TEST_F(TerminationTest, AProcessThatCannotBeOpenedOrEndedIsLeftWithoutASuccessLine) {
    sim::AddProcess(L"FiveM.exe");
    const std::uint32_t stubborn = sim::AddProcess(L"FiveM_b2699_GTAProcess.exe");
    // The launcher comes first in the list, so its open fails and it is skipped without a line.
    // The game is then opened, but ending it fails.
    sim::FailCall(sim::Fault::OpenProcessForTermination, 1);  // exited between the snapshot and the open
    sim::FailCall(sim::Fault::TerminateWithExitCode, 1);
    TerminateFiveMProcesses();
    EXPECT_TRUE(sim::Terminations().empty());
    const auto lines = FileLines(L"vrq.log");
    // The request is logged before the attempt to end the process and the success only after it
    // works, so a failure leaves just the first line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(22), "Recuperacao: solicitando encerramento PID " + std::to_string(stubborn) +
                                       " (fivem_b2699_gtaprocess.exe).");
    EXPECT_EQ(sim::OpenProcessHandles(), 0);
}
