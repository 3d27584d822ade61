/*
 * Drives two watches that share monitorSession. The hang watch asks the FiveM window for an answer
 * every 5 s and counts failures in a row. The load watch acts once, 6 minutes after a connect
 * request, and uses that count to choose between an alert and silence, or ends the observation
 * when the game is gone. Time passes through Tick or sim::AdvanceTick, so the limits can be tested
 * to the millisecond.
 */
#include "monitor/hang_load_watch.h"

#include "engine_fixture.h"
#include "monitor/monitor_session.h"
#include "os/clock.h"

namespace {

constexpr const wchar_t* kHangWarning =
    L"AVISO: janela FiveM sem resposta por aproximadamente 30s. Confirmar manualmente antes de reiniciar.";
constexpr const wchar_t* kLoadAlert =
    L"ALERTA: 6 minutos desde a solicitacao de conexao e janela sem resposta por 30s. Solicitando fechamento "
    L"seguro do FiveM.";
constexpr const wchar_t* kObservationEnded =
    L"Observacao de 6 minutos encerrada: FiveM nao esta em execucao; monitor de processos cuidara da reconexao.";

}  // namespace

// The game, its launcher and the window exist before monitoring starts, so the very first tick
// already has a window to ask. Automatic reconnection is off.
class HangWatchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        game_ = Game();
        Launcher();
        window_ = sim::AddWindow(game_, 1920, 1080);
        StartMonitoring(false);
    }
    std::uint32_t game_ = 0;
    os::WindowHandle window_ = os::kNoWindow;
};

TEST_F(HangWatchTest, ASilentWindowIsReportedOncePerUnresponsiveStretch) {
    // 200 ticks of 250 ms are 50 s, which hold ten checks, on ticks 1, 21 and so on up to 181.
    Tick(200);
    EXPECT_EQ(sim::WindowQuestions(), 10);              // every 5 s, not on every tick
    EXPECT_EQ(sim::LastWindowQuestionTimeout(), 150u);  // the tick waits no longer for an answer
    EXPECT_EQ(monitorSession.watch.unresponsiveChecks, 0);
    sim::SetWindowAnswers(window_, false);
    // The next check is due on the first tick here, and the sixth comes five intervals of 20 ticks
    // later: 1 + 100 = 101.
    EXPECT_EQ(TicksUntil(kHangWarning, 200), 6 * 20 - 19);  // the sixth failed check
    Tick(400);
    EXPECT_EQ(Count(kHangWarning), 1u);
    sim::SetWindowAnswers(window_, true);
    // Twenty ticks hold exactly one check, and one answer is enough to clear the count and allow a
    // new warning.
    Tick(20);
    EXPECT_EQ(monitorSession.watch.unresponsiveChecks, 0);
    sim::SetWindowAnswers(window_, false);
    Tick(130);
    EXPECT_EQ(Count(kHangWarning), 2u);
}

TEST_F(HangWatchTest, ACheckComesFiveSecondsAfterTheLastToTheMillisecond) {
    CheckFiveMResponsive();
    ASSERT_EQ(sim::WindowQuestions(), 1);
    sim::AdvanceTick(4999);
    CheckFiveMResponsive();
    EXPECT_EQ(sim::WindowQuestions(), 1);
    sim::AdvanceTick(1);
    CheckFiveMResponsive();
    EXPECT_EQ(sim::WindowQuestions(), 2);
}

TEST_F(HangWatchTest, NoWindowMeansNoCheckAndACountBackToZero) {
    sim::SetWindowAnswers(window_, false);
    Tick(60);
    EXPECT_GT(monitorSession.watch.unresponsiveChecks, 0);
    sim::RemoveWindow(window_);
    // One tick more than an interval, so at least one check finds the window gone.
    Tick(21);
    EXPECT_EQ(monitorSession.watch.unresponsiveChecks, 0);
}

TEST(IsWithinLoadWindowTest, HoldsFromTheRequestUntilOneMillisecondBeforeSixMinutes) {
    ResetProgram();
    sim::SetTick(0x1'0000'0000ull - 1000);  // across the wrap-around
    EXPECT_FALSE(IsWithinLoadWindow());
    monitorSession.connectRequestTick = os::TickCount32();
    EXPECT_TRUE(IsWithinLoadWindow());
    // 6 minutes are 360000 ms, and the window is open at its start but closed at its end.
    sim::AdvanceTick(359999);
    EXPECT_TRUE(IsWithinLoadWindow());
    sim::AdvanceTick(1);
    EXPECT_FALSE(IsWithinLoadWindow());
}

class LoadWatchTest : public EngineScenario {
protected:
    // Monitoring with automatic reconnection; the attempt's request opens a
    // FiveM whose game window answers or not.
    void OpenThroughARequest(bool answers) {
        // The processes and the window appear only when the program asks Explorer to open
        // something, so window_ has no value before the request. Other shell calls open nothing.
        sim::SetShellHandler([this, answers](const sim::ShellCall& call) {
            if (!call.viaExplorer) return;
            const std::uint32_t game = sim::AddProcess(L"FiveM_b2699_GTAProcess.exe");
            sim::AddProcess(L"FiveM.exe");
            window_ = sim::AddWindow(game, 1920, 1080);
            sim::SetWindowAnswers(window_, answers);
        });
        StartMonitoring(true);
        Tick(3);
        // Zero stands for no request. A failed ASSERT here leaves only this helper, not the test
        // that called it.
        ASSERT_NE(monitorSession.connectRequestTick, 0u);
    }

    // Ticks to 6 minutes after the request; the load watch runs on the last one.
    // The game's screen holds nothing the OCR reader acts on, and a working
    // engine answers each reading within its tick (one left open counts as hung).
    void TickToSixMinutes() {
        // The unsigned difference gives the time passed even when the counter wrapped in between.
        // The loop stops at 359750 ms, so the next tick lands exactly on 360000.
        while (os::TickCount32() - monitorSession.connectRequestTick < 360000 - 250) {
            sim::CompleteOcrReading({});
            Tick();
        }
        EXPECT_FALSE(monitorSession.loadWatchDone);
        Tick();
        EXPECT_TRUE(monitorSession.loadWatchDone);
    }

    os::WindowHandle window_ = os::kNoWindow;
};

INSTANTIATE_TEST_SUITE_P(Ticks, LoadWatchTest, ::testing::Values(kPlainStart, kNearWrapStart, kTopBitStart), TickName);

TEST_P(LoadWatchTest, AHungGameAfterSixMinutesIsRestartedOnTheNextTick) {
    sim::ControlState(WebhookEdit).text = L"https://discord.com/api/webhooks/1/abcdef";
    OpenThroughARequest(false);
    TickToSixMinutes();
    EXPECT_EQ(Count(kLoadAlert), 1u);
    EXPECT_EQ(Count(kHangWarning), 1u);
    // The alert only marks the recovery as pending. The processes end on the following tick, which
    // is why nothing is terminated yet.
    EXPECT_TRUE(monitorSession.scheduledRecovery.pending);
    EXPECT_TRUE(sim::Terminations().empty());
    EXPECT_EQ(TicksUntil(L"Recuperacao: iniciando encerramento controlado do FiveM; VRQ preservado.", 1), 1);
    // The game and its launcher, both opened by the shell handler.
    EXPECT_EQ(sim::Terminations().size(), 2u);
    // Started, connect requested, load watch, recovery: the workers post in any order.
    ASSERT_TRUE(sim::WaitForHttpsPosts(4));
    bool noticed = false;
    for (const auto& post : sim::HttpsPosts())
        noticed |= post.body.find(
                       "VRQ: possivel travamento no carregamento apos 6 minutos; solicitando fechamento "
                       "do FiveM.") != std::string::npos;
    EXPECT_TRUE(noticed);
}

// The window falls silent so that exactly the last six checks before the six minutes fail.
TEST_P(LoadWatchTest, SixFailedChecksAreEnoughForTheAlert) {
    OpenThroughARequest(true);
    const std::uint32_t sixMinutes = monitorSession.connectRequestTick + 360000;
    while (sixMinutes - os::TickCount32() > 250) {
        Tick();
        const std::uint32_t last = monitorSession.watch.lastHangCheckTick;
        // Silences the window right after a check, once exactly six more fit before the deadline.
        // With the last check 30250 ms before it, 30249 / 5000 is 6; with 30000 ms left, 29999 /
        // 5000 is 5. Subtracting 1 leaves out a check due on the deadline itself.
        if (last == os::TickCount32() && (sixMinutes - 1 - last) / 5000 == 6) sim::SetWindowAnswers(window_, false);
    }
    Tick();
    EXPECT_EQ(Count(kHangWarning), 1u);
    EXPECT_EQ(Count(kLoadAlert), 1u);
    EXPECT_TRUE(monitorSession.scheduledRecovery.pending);
}

TEST_P(LoadWatchTest, AWindowGoneAtSixMinutesLeavesOnlyTheAlert) {
    OpenThroughARequest(false);
    while (os::TickCount32() - monitorSession.connectRequestTick < 360000 - 250)
        Tick();
    // The window goes in the last 250 ms, when the failed checks are already counted: the alert
    // still comes, but no recovery follows.
    sim::RemoveWindow(window_);
    Tick();
    EXPECT_EQ(Count(kLoadAlert), 1u);
    EXPECT_FALSE(monitorSession.scheduledRecovery.pending);
    EXPECT_TRUE(sim::Terminations().empty());
}

// The game has gone and only its launcher's window stays, silent: FiveM counts as closed.
TEST_P(LoadWatchTest, ASilentLauncherWithoutItsGameOnlyEndsTheObservation) {
    StartMonitoring(true);
    Tick(2);
    ASSERT_NE(monitorSession.connectRequestTick, 0u);
    const std::uint32_t launcher = Launcher();
    const std::uint32_t game = Game();
    Tick(2);
    // The game must have been seen before it goes, so that a launcher left alone means a closed
    // game and not one still starting.
    ASSERT_TRUE(monitorSession.gtaSeen);
    sim::RemoveProcess(game);
    sim::SetWindowAnswers(sim::AddWindow(launcher, 800, 600), false);
    TickToSixMinutes();
    // The count would be enough for the alert, so it is the missing game that prevents it.
    EXPECT_GE(monitorSession.watch.unresponsiveChecks, 6);
    EXPECT_EQ(Count(kObservationEnded), 1u);
    EXPECT_EQ(Count(kLoadAlert), 0u);
    EXPECT_FALSE(monitorSession.scheduledRecovery.pending);
}

TEST_P(LoadWatchTest, AResponsiveGameAfterSixMinutesIsLeftAlone) {
    OpenThroughARequest(true);
    const std::size_t lines = Messages().size();
    TickToSixMinutes();
    EXPECT_EQ(Messages().size(), lines);
    EXPECT_FALSE(monitorSession.scheduledRecovery.pending);
}

TEST_P(LoadWatchTest, AClosedGameAfterSixMinutesOnlyEndsTheObservation) {
    StartMonitoring(true);
    Tick(2);
    ASSERT_NE(monitorSession.connectRequestTick, 0u);
    sim::ControlState(ServerEdit).text = L"";  // no later attempt gets as far as a new request
    TickToSixMinutes();
    EXPECT_EQ(Count(kObservationEnded), 1u);
    EXPECT_EQ(Count(kLoadAlert), 0u);
    // 2000 ticks are 500 s, longer than another 6 minutes.
    Tick(2000);
    EXPECT_EQ(Count(kObservationEnded), 1u);  // once per request
}
