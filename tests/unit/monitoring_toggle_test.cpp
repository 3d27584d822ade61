/*
 * Drives the start/stop toggle through simulated window controls and checks what comes out: button
 * caption, confirmation box, log lines, webhook posts and the fields of monitorSession.
 * ToggleMonitoring starts a run when none is active and stops the one that is, so the tests pair
 * it with StartMonitoring to go through both directions. The session object is shared by the
 * engine and the tests, which lets the last test fill it with leftovers and see which ones a start
 * and a stop clear.
 */
#include "engine_fixture.h"

#include "monitor/monitor_session.h"

class ToggleMonitoringTest : public EngineTest {};

TEST_F(ToggleMonitoringTest, AutomaticReconnectionNeedsAConfirmationAndNoKeepsEverythingOff) {
    // The spaces and the "connect " prefix are there to be stripped: " connect cidade:30120 " has
    // to end as "cidade:30120" even though the start is refused.
    sim::ControlState(ServerEdit).text = L" connect cidade:30120 ";
    sim::ControlState(AutoReconnectBox).checked = true;
    sim::ControlState(StartStopButton).text = L"INICIAR MONITORAMENTO";
    // The answer is queued first because the box is shown and answered inside ToggleMonitoring.
    sim::QueueAnswer(os::BoxAnswer::No);
    ToggleMonitoring();
    ASSERT_EQ(sim::ShownBoxes().size(), 1u);
    EXPECT_EQ(sim::ShownBoxes()[0].caption, L"VRQ - Permissao");
    EXPECT_EQ(sim::ShownBoxes()[0].text,
              L"Confirme que a cidade permite reconexao automatica. Pare o monitoramento antes de sair "
              L"voluntariamente.");
    EXPECT_EQ(sim::ShownBoxes()[0].style, os::BoxStyle::QuestionYesNoDefaultNo);
    EXPECT_FALSE(monitorSession.monitoringActive);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(sim::ControlState(StartStopButton).text, L"INICIAR MONITORAMENTO");
    EXPECT_EQ(sim::ControlState(ServerEdit).text, L"cidade:30120");  // normalised all the same
}

TEST_F(ToggleMonitoringTest, StartAndStopSetCaptionLogLineAndNotice) {
    struct Case {
        bool autoReconnect;
        const wchar_t* startLine;
    };
    const Case cases[] = {
        {true, L"Monitoramento e reconexao automatica ativados."},
        {false, L"Monitoramento ativo; reconexao automatica desativada na caixa de selecao."},
    };
    sim::ControlState(WebhookEdit).text = L"https://discord.com/api/webhooks/1/abcdef";
    std::size_t boxes = 0;
    for (const Case& c : cases) {
        StartMonitoring(c.autoReconnect);
        // The bool adds 1 or 0: only the start with reconnection asks, so one box is expected over
        // both cases.
        boxes += c.autoReconnect;
        EXPECT_TRUE(monitorSession.monitoringActive);
        EXPECT_EQ(sim::ControlState(StartStopButton).text, L"PARAR MONITORAMENTO");
        EXPECT_EQ(Messages().back(), c.startLine);
        ToggleMonitoring();  // stopping never asks
        EXPECT_FALSE(monitorSession.monitoringActive);
        EXPECT_EQ(sim::ControlState(StartStopButton).text, L"INICIAR MONITORAMENTO");
        EXPECT_EQ(Messages().back(), L"Monitoramento parado pelo usuario.");
    }
    EXPECT_EQ(sim::ShownBoxes().size(), boxes);
    // Two starts and two stops make four posts, and the bodies can only be counted once all of
    // them have been sent.
    ASSERT_TRUE(sim::WaitForHttpsPosts(4));
    std::size_t started = 0, stopped = 0;
    for (const auto& post : sim::HttpsPosts()) {
        started += post.body.find("VRQ | Monitoramento iniciado | ") != std::string::npos;
        stopped += post.body.find("VRQ | Monitoramento parado | ") != std::string::npos;
    }
    EXPECT_EQ(started, 2u);
    EXPECT_EQ(stopped, 2u);
}

TEST_F(ToggleMonitoringTest, StartAndStopResetTheRunButKeepTheLongLivedFields) {
    MonitorSession& s = monitorSession;
    // Each field gets a value that differs from its reset value, so one that a start forgets shows
    // up below.
    s.reconnectSuspended = s.networkDown = s.requestGuardActive = s.loadWatchDone = true;
    s.recoveryRequest.requested = s.launcherWithoutGtaReported = s.ocrProblemReported = s.gtaSeen = true;
    s.attemptCount = 3;
    s.connectRequestTick = s.lastOcrStartTick = s.lastRecoveryTick = s.launcherWithoutGtaSinceTick = 77;
    s.absentTicks = 5;
    s.watch.watchedLogPath = L"C:\\log.txt";
    s.watch.unresponsiveChecks = 6;
    s.recoveryWindowStartTick = 88;
    s.recoveriesInWindow = 2;
    s.lastRestartMinute = 1234;
    s.scheduledRecovery.pending = s.attemptWait.preparingDependencies = s.attemptWait.awaitingLaunch = true;
    Launcher();
    sim::SetTick(90'000);
    StartMonitoring(false);

    EXPECT_FALSE(s.reconnectSuspended || s.networkDown || s.requestGuardActive || s.loadWatchDone);
    EXPECT_FALSE(s.recoveryRequest.requested || s.launcherWithoutGtaReported || s.ocrProblemReported || s.gtaSeen);
    EXPECT_EQ(s.attemptCount, 0u);
    // Each tick was 77, so a single field left alone would make the sum 77 instead of 0.
    EXPECT_EQ(s.connectRequestTick + s.lastOcrStartTick + s.lastRecoveryTick + s.launcherWithoutGtaSinceTick, 0u);
    EXPECT_EQ(s.absentTicks, 0);
    EXPECT_TRUE(s.watch.watchedLogPath.empty());
    EXPECT_EQ(s.watch.unresponsiveChecks, 0);
    // The launcher was running at the start but no game was, hence fivemSeen is set while gtaSeen
    // is cleared.
    EXPECT_TRUE(s.fivemSeen);
    EXPECT_EQ(s.nextAttemptTick, 90'000u);
    EXPECT_EQ(s.panelStartTick, 90'000u);
    // A start keeps a scheduled recovery and the waits; the 30-minute window outlives runs.
    EXPECT_TRUE(s.scheduledRecovery.pending && s.attemptWait.preparingDependencies && s.attemptWait.awaitingLaunch);
    EXPECT_EQ(s.recoveryWindowStartTick, 88u);
    EXPECT_EQ(s.recoveriesInWindow, 2);
    EXPECT_EQ(s.lastRestartMinute, 1234);

    // The stop clears the three flags that the start has just been shown to keep.
    ToggleMonitoring();
    EXPECT_FALSE(s.scheduledRecovery.pending || s.attemptWait.preparingDependencies || s.attemptWait.awaitingLaunch);
}
