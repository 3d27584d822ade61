// Monitoring runs tick by tick: closure, spacing, the GTA rule, the launcher
// rule, the attempt limit, the network, the dependency and launch waits.
#include "engine_fixture.h"

#include <functional>

#include "monitor/monitor_session.h"
#include "monitor/reconnect_attempt.h"
#include "os/clock.h"

// Each TEST_P below runs once per start value of the tick count. Elapsed time is taken as an
// unsigned difference such as os::TickCount32() - request, which stays right when the 32-bit count
// wraps to zero during a run.
INSTANTIATE_TEST_SUITE_P(Ticks, EngineScenario, ::testing::Values(kPlainStart, kNearWrapStart), TickName);

// Some tests count this line to prove that it came and others to prove that it did not. One shared
// text keeps the zero counts meaningful if the wording changes.
constexpr const wchar_t* kLauncherWithoutGame =
    L"Launcher sem processo GTA: causa desconhecida. Recuperacao suspensa para respeitar regras da cidade.";

// One Tick() moves the clock 250 ms, so 5 seconds are 20 ticks and the attempts fall on ticks 1,
// 21, 41 and 61. An attempt refused for its empty address leaves attemptCount at 0, which is why a
// fourth one still comes despite the limit of three.
TEST_P(EngineScenario, AttemptsStartOnTheFirstTickAndThenEveryFiveSeconds) {
    sim::ControlState(ServerEdit).text = L"";  // every attempt then says so, and counts nothing
    StartMonitoring(true);
    std::vector<int> attemptTicks;
    for (int tick = 1; tick <= 62; ++tick) {
        const std::size_t before = Count(kInvalidAddress);
        Tick();
        if (Count(kInvalidAddress) > before) attemptTicks.push_back(tick);
    }
    EXPECT_EQ(attemptTicks, (std::vector<int>{1, 21, 41, 61}));
    EXPECT_EQ(monitorSession.attemptCount, 0u);
    EXPECT_FALSE(monitorSession.attemptWait.preparingDependencies);
}

// A late timer tick changes nothing: the limits hold to the millisecond.
TEST_P(EngineScenario, TheAttemptSpacingAndTheLauncherLimitHoldBetweenTicks) {
    // Moves the clock by an exact amount and runs one monitor tick, where Tick() goes in steps of
    // 250 ms. An argument of 0 runs a tick with no time passing.
    const auto tickAfter = [](std::uint32_t milliseconds) {
        sim::AdvanceTick(milliseconds);
        MonitorTick();
    };
    sim::ControlState(ServerEdit).text = L"";  // every attempt just says so
    StartMonitoring(true);
    tickAfter(0);
    ASSERT_EQ(Count(kInvalidAddress), 1u);
    // One millisecond short of 5000 nothing may happen, and this early tick must not push the
    // deadline back: the next one, at 4999 + 1, has to make the attempt.
    tickAfter(4999);
    EXPECT_EQ(Count(kInvalidAddress), 1u);
    tickAfter(1);
    EXPECT_EQ(Count(kInvalidAddress), 2u);

    // The launcher's 15 seconds run from the tick that first sees it, not from the start of
    // monitoring. The 5 seconds already spent on attempts therefore do not shorten them.
    Launcher();
    tickAfter(0);  // the launcher is first seen without its game
    tickAfter(14999);
    EXPECT_EQ(Count(kLauncherWithoutGame), 0u);
    tickAfter(1);
    EXPECT_EQ(Count(kLauncherWithoutGame), 1u);
}

// A closure needs eight absent ticks in a row, which is 2 seconds. One tick with the launcher back
// sets absentTicks to 0; if the seven earlier ticks were kept, the second absence would be
// reported on its first tick instead of its eighth.
TEST_P(EngineScenario, SevenAbsentTicksAreNoClosureButEightAre) {
    const std::uint32_t launcher = Launcher();
    StartMonitoring(true);
    sim::RemoveProcess(launcher);
    Tick(7);
    EXPECT_EQ(monitorSession.absentTicks, 7);
    Launcher();
    Tick();
    EXPECT_EQ(monitorSession.absentTicks, 0);
    EXPECT_EQ(Count(kClosedWithReconnect), 0u);

    sim::RemoveProcessesNamed(L"FiveM.exe");
    Tick(7);
    EXPECT_EQ(Count(kClosedWithReconnect), 0u);
    Tick();
    EXPECT_EQ(Count(kClosedWithReconnect), 1u);
    // Clearing fivemSeen ends this run of FiveM, so the continuing absence is not taken for
    // another closure.
    EXPECT_FALSE(monitorSession.fivemSeen);
    // The attempt waits the 5 seconds announced.
    EXPECT_EQ(TicksUntil(kPreparing, 40), 20);
}

// Reconnection can be off in two ways, an unchecked box or a suspension, and both must give the
// same log line. The round with the suspension keeps the box checked, so that the flag alone holds
// the reconnection back.
TEST_P(EngineScenario, AClosureWithoutReconnectionIsOnlyLogged) {
    for (const bool suspended : {false, true}) {
        SCOPED_TRACE(suspended ? "suspended" : "box unchecked");
        ResetProgram();
        sim::SetTick(GetParam());
        sim::ControlState(ServerEdit).text = L"cidade:30120";
        const std::uint32_t launcher = Launcher();
        StartMonitoring(suspended);
        if (suspended) monitorSession.reconnectSuspended = true;
        sim::RemoveProcess(launcher);
        // 40 ticks are 10 seconds. A reconnection would need 8 ticks to confirm the closure and 20
        // more to wait, 28 in all, so it would have shown up by now.
        Tick(40);
        EXPECT_EQ(Count(kClosedWithoutReconnect), 1u);
        EXPECT_EQ(Count(kClosedWithReconnect), 0u);
        EXPECT_EQ(Count(kPreparing), 0u);
    }
}

// The launcher alone counts as presence even after the game has gone, so absentTicks stays at 0
// for the whole 20 seconds. The eight ticks of a closure start once the launcher is gone too.
TEST_P(EngineScenario, OnceTheGameWasSeenALauncherLeftAloneIsNoClosure) {
    Launcher();
    const std::uint32_t game = Game();
    StartMonitoring(true);
    Tick();
    EXPECT_EQ(Count(L"Estado local: processo GTA do FiveM identificado; sessao no servidor nao verificada."), 1u);
    sim::RemoveProcess(game);
    Tick(80);
    EXPECT_EQ(Count(kClosedWithReconnect), 0u);
    EXPECT_EQ(monitorSession.absentTicks, 0);
    sim::RemoveProcessesNamed(L"FiveM.exe");
    Tick(8);
    EXPECT_EQ(Count(kClosedWithReconnect), 1u);
}

TEST_P(EngineScenario, ALauncherWithoutItsGameFor15SecondsSuspendsOnce) {
    Launcher();
    StartMonitoring(true);
    // Tick 1 sees the launcher and starts the count, and 60 more ticks of 250 ms make 15000 ms,
    // hence 61.
    EXPECT_EQ(TicksUntil(kLauncherWithoutGame, 200), 61);  // 15 s after the first tick that saw it
    EXPECT_TRUE(monitorSession.reconnectSuspended);
    EXPECT_EQ(Count(std::wstring(L"Launcher sem sessao confirmada.") + kSuspended), 1u);
    // Another 50 seconds with the same lone launcher must add no line of any kind: the suspension
    // is not repeated and no attempt is announced.
    const std::size_t lines = Messages().size();
    Tick(200);
    EXPECT_EQ(Messages().size(), lines);
}

// The count begins only when the request's load window has closed.
TEST_P(EngineScenario, TheLauncherRuleWaitsOutTheLoadWindow) {
    StartMonitoring(true);
    Tick(2);  // the attempt, then the request
    ASSERT_TRUE(monitorSession.attemptWait.awaitingLaunch);
    // The tick of the request is kept here because the load window is measured from it, not from
    // the moment the launcher appears.
    const std::uint32_t request = monitorSession.connectRequestTick;
    Launcher();
    // The line is due 375 seconds after the request, about 1500 ticks, so 2000 leaves room. The
    // result must be above 0 before the exact time is checked, so that a line that never came is
    // not mistaken for a late one.
    ASSERT_GT(TicksUntil(kLauncherWithoutGame, 2000), 0);
    EXPECT_EQ(os::TickCount32() - request, 360000u + 15000u);
}

// A launcher that appears while an attempt waits for Discord counts from the end of that wait.
TEST_P(EngineScenario, TheLauncherRuleWaitsOutTheDependencies) {
    sim::ControlState(OpenDiscordBox).checked = true;  // Discord never starts
    StartMonitoring(true);
    Tick();
    ASSERT_TRUE(monitorSession.attemptWait.preparingDependencies);
    Launcher();
    // The dependency wait began on the first tick and lasts 10 seconds, 40 ticks. The launcher's
    // own 15 seconds, 60 ticks, follow in full: the two periods add up and do not overlap.
    EXPECT_EQ(TicksUntil(kLauncherWithoutGame, 400), 40 + 60);
}

// A detector's request stops the count; the recovery it leads to ends the launcher.
TEST_P(EngineScenario, TheLauncherRuleGivesWayToARequestedRecovery) {
    Launcher();
    StartMonitoring(true);
    // 50 ticks are 12.5 seconds, just short of the limit. The 40 that follow go well past it, so a
    // count that kept running would have suspended the reconnection on tick 61.
    Tick(50);
    monitorSession.recoveryRequest.requested = true;
    monitorSession.recoveryRequest.tick = os::TickCount32();
    Tick(40);
    EXPECT_EQ(Count(kLauncherWithoutGame), 0u);
    EXPECT_FALSE(monitorSession.reconnectSuspended);
    // The recovery ends exactly one process, the launcher, since no game is running in this
    // scenario.
    ASSERT_EQ(sim::Terminations().size(), 1u);
    EXPECT_EQ(sim::Terminations()[0].imageName, L"FiveM.exe");
}

// With no recovery left in its window, the launcher is still there: its count starts again.
TEST_P(EngineScenario, AfterARefusedRecoveryTheLauncherCountStartsAgain) {
    Launcher();
    StartMonitoring(true);
    // Set after monitoring has started, so that the recovery window is open at the current tick
    // with its three recoveries already used.
    monitorSession.recoveryWindowStartTick = os::TickCount32();
    monitorSession.recoveriesInWindow = 3;
    Tick(50);
    monitorSession.recoveryRequest.requested = true;
    monitorSession.recoveryRequest.tick = os::TickCount32();
    // The refusal comes 5 seconds, 20 ticks, after the request. The full 60 ticks expected after
    // it show that the 12.5 seconds counted before the request are not carried over.
    EXPECT_EQ(TicksUntil(L"RR/desconexao: limite de 3 recuperacoes em 30 minutos; tentativa suspensa.", 40), 20);
    EXPECT_EQ(TicksUntil(kLauncherWithoutGame, 100), 60);
}

// Opened by the player, not by a request: seen once, and its closure counts.
TEST_P(EngineScenario, AFiveMOpenedLaterIsSeenOnceAndItsClosureCounts) {
    // With the box unchecked no attempt is made, so the launcher that appears later cannot be the
    // result of a request.
    StartMonitoring(false);
    Tick(4);
    const std::uint32_t launcher = Launcher();
    Tick(4);
    EXPECT_EQ(Count(L"FiveM detectado em execucao."), 1u);
    // This flag is what turns a later absence into a closure; without it the eight absent ticks
    // would simply mean that FiveM is not open.
    EXPECT_TRUE(monitorSession.fivemSeen);
    sim::RemoveProcess(launcher);
    EXPECT_EQ(TicksUntil(kClosedWithoutReconnect, 20), 8);
}

TEST_P(EngineScenario, AClosureAndTheRequestAfterItAreNoticed) {
    UseWebhook();
    const std::uint32_t launcher = Launcher();
    StartMonitoring(true);
    sim::RemoveProcess(launcher);
    EXPECT_EQ(TicksUntil(kClosedWithReconnect, 8), 8);
    // 20 ticks are the announced 5 seconds, on the last of which the attempt starts. The request
    // goes out one tick later, because an attempt checks its dependencies on the tick after it
    // begins.
    EXPECT_EQ(TicksUntil(L"URL enviada ao Explorer (metodo Win+R): fivem://connect/...", 40), 21);
    // The notices must have arrived before they are counted, and the assertion stops the test if
    // fewer than three do.
    ASSERT_TRUE(sim::WaitForHttpsPosts(3));  // started, closed, requested
    EXPECT_EQ(NoticesContaining("VRQ | FiveM fechado; reconexao em 5 segundos | "), 1u);
    EXPECT_EQ(NoticesContaining("VRQ | Abertura/reconexao FiveM solicitada | "), 1u);
}

TEST_P(EngineScenario, TheLauncherRuleIgnoresAnUncheckedBox) {
    Launcher();
    StartMonitoring(false);
    Tick(200);
    EXPECT_FALSE(monitorSession.reconnectSuspended);
    // 200 ticks are 50 seconds, more than three times the launcher's limit, and neither the rule
    // nor an attempt may write anything.
    EXPECT_EQ(Messages().size(), 1u);  // only the start line
}

TEST_P(EngineScenario, AfterThreeAttemptsTheNextOneSuspendsOnce) {
    sim::SetExplorerOutcome({false, 1155});  // FiveM never opens: every attempt runs its course
    StartMonitoring(true);
    // Holds loop indexes, not clock values, so a difference of 60 between two entries means 15
    // seconds. The entries only grow, which keeps the unsigned subtractions below from going under
    // zero.
    std::vector<std::uint64_t> requestTicks;
    for (int i = 0; i < 1200; ++i) {
        const std::size_t before = sim::ShellCalls().size();
        Tick();
        if (sim::ShellCalls().size() > before) requestTicks.push_back(i);
    }
    ASSERT_EQ(requestTicks.size(), 3u);
    // The 15 s guard: no request follows another sooner.
    EXPECT_GE(requestTicks[1] - requestTicks[0], 60u);
    EXPECT_GE(requestTicks[2] - requestTicks[1], 60u);
    EXPECT_EQ(Count(L"ERRO: Explorer nao aceitou abrir a URL do FiveM. Win32: 1155"), 3u);
    // A request that Explorer refuses still uses up an attempt. The fourth attempt is stopped by
    // the limit before it is counted, so the number stays at 3 while the suspension is set.
    EXPECT_EQ(monitorSession.attemptCount, 3u);
    EXPECT_EQ(Count(L"Limite de 3 tentativas atingido. Revise o jogo e reinicie o monitoramento manualmente."), 1u);
    EXPECT_EQ(Count(std::wstring(L"Limite de tentativas atingido.") + kSuspended), 1u);
    EXPECT_TRUE(monitorSession.reconnectSuspended);
}

// Each state is held for 60 ticks, 15 seconds, so a report per tick would give many lines instead
// of two. The empty address keeps FiveM from being opened and attempts from being counted
// meanwhile.
TEST_P(EngineScenario, NetworkChangesAreReportedOncePerChange) {
    sim::ControlState(ServerEdit).text = L"";
    StartMonitoring(true);
    for (int round = 0; round < 2; ++round) {
        sim::SetInternetConnected(false);
        Tick(60);
        sim::SetInternetConnected(true);
        Tick(60);
    }
    EXPECT_EQ(Count(L"Rede indisponivel; aguardando retorno."), 2u);
    EXPECT_EQ(Count(L"Rede disponivel novamente (estado local)."), 2u);
}

TEST_P(EngineScenario, DependenciesNotReadyAfterTenSecondsOpenNothing) {
    // An unchecked dependency counts as ready, which is why the expiry line below says "sim" for
    // Discord though its process does not exist.
    sim::ControlState(OpenDiscordBox).checked = false;
    sim::ControlState(OpenSteamBox).checked = true;
    StartMonitoring(true);
    Tick();
    EXPECT_EQ(Count(kPreparing), 1u);
    EXPECT_EQ(Count(L"Steam: caminho de instalacao nao encontrado no registro ou pastas comuns."), 1u);
    EXPECT_EQ(Count(L"steam.exe: protocolo aceito pelo Windows; aguardando processo."), 1u);
    EXPECT_EQ(Count(L"Solicitada abertura da Steam."), 1u);
    // 10 seconds at 250 ms are 40 ticks, counted from the tick on which the attempt began.
    EXPECT_EQ(TicksUntil(L"Limite de 10 segundos. Discord pronto: sim; Steam pronta: nao.", 60), 40);
    EXPECT_EQ(Count(L"FiveM nao foi aberto: dependencias marcadas ainda indisponiveis. Verifique a Steam/Discord "
                    L"ou desmarque a opcao correspondente."),
              1u);
    // The Steam protocol also goes through the shell, so the list is not empty. The FiveM address
    // is the one opened through Explorer, and no such call may appear.
    for (const auto& call : sim::ShellCalls())
        EXPECT_FALSE(call.viaExplorer);
    // This attempt had a usable address, so it counts towards the limit even though FiveM was
    // never opened.
    EXPECT_EQ(monitorSession.attemptCount, 1u);
    // The next attempt is set from the tick of the expiry, not from the start of the attempt;
    // otherwise the 10 seconds of waiting would already have used up the spacing.
    EXPECT_EQ(monitorSession.nextAttemptTick, os::TickCount32() + 5000);
    // The next attempt comes no sooner than 5 s after the expiry.
    EXPECT_EQ(TicksUntil(kPreparing, 40), 20);
}

TEST_P(EngineScenario, DependenciesThatStartLetTheRequestGoOut) {
    sim::ControlState(OpenDiscordBox).checked = true;
    sim::ControlState(OpenSteamBox).checked = true;
    StartMonitoring(true);
    Tick();
    EXPECT_EQ(Count(L"Solicitada abertura do Discord."), 1u);
    // Two seconds into the ten of the wait. Readiness is looked at on each tick, so the request
    // follows on the very next one and does not wait for the limit.
    Tick(8);
    sim::AddProcess(L"Discord.exe");
    sim::AddProcess(L"steam.exe");
    EXPECT_EQ(TicksUntil(L"Dependencias em execucao. Abrindo FiveM...", 2), 1);
    ASSERT_FALSE(sim::ShellCalls().empty());
    EXPECT_TRUE(sim::ShellCalls().back().viaExplorer);
    EXPECT_EQ(sim::ShellCalls().back().file, L"fivem://connect/cidade.exemplo.com:30120");
}

// Each dependency is started its own way: Discord's protocol refused, then its updater; Steam's protocol.
TEST_P(EngineScenario, AnAttemptStartsEachMissingDependencyItsOwnWay) {
    sim::ControlState(OpenDiscordBox).checked = true;
    sim::ControlState(OpenSteamBox).checked = true;
    // The Windows shell reports failure with values up to 32, so 2 makes this protocol a refused
    // one and forces the fallback.
    sim::SetShellOpenResult(L"discord://", 2);
    const std::wstring updater = sim::TempFolder() + L"\\Local\\Discord\\Update.exe";
    sim::PutFile(updater, "exe");
    sim::SetEnvironmentVariable(L"LOCALAPPDATA", sim::TempFolder() + L"\\Local");
    StartMonitoring(true);
    Tick();
    // The order is part of the check: the fallback for Discord is tried before Steam is, and the
    // accepted Steam protocol needs no further call.
    ASSERT_EQ(sim::ShellCalls().size(), 3u);
    EXPECT_EQ(sim::ShellCalls()[0].file, L"discord://");
    EXPECT_EQ(sim::ShellCalls()[1].file, updater);
    EXPECT_EQ(sim::ShellCalls()[2].file, L"steam://open/main");
    EXPECT_EQ(Count(L"discord.exe: abertura solicitada pelo executavel encontrado."), 1u);
    EXPECT_EQ(Count(L"Solicitada abertura do Discord."), 1u);
    EXPECT_EQ(Count(L"steam.exe: protocolo aceito pelo Windows; aguardando processo."), 1u);
    EXPECT_EQ(Count(L"Solicitada abertura da Steam."), 1u);
}

// Steam kept in the roaming folder is found only by the folder search that follows its refused protocol.
TEST_P(EngineScenario, AnAttemptLooksForSteamInItsFolderLast) {
    sim::ControlState(OpenSteamBox).checked = true;
    sim::SetShellOpenResult(L"steam://open/main", 2);
    // Placed under the folder that APPDATA is pointed to below. The file has to exist, since the
    // search opens only what it finds.
    const std::wstring steam = sim::TempFolder() + L"\\Roaming\\Steam\\steam.exe";
    sim::PutFile(steam, "exe");
    sim::SetEnvironmentVariable(L"APPDATA", sim::TempFolder() + L"\\Roaming");
    StartMonitoring(true);
    Tick();
    ASSERT_FALSE(sim::ShellCalls().empty());
    EXPECT_EQ(sim::ShellCalls().back().file, steam);
    EXPECT_EQ(Count(L"Solicitada abertura da Steam."), 1u);
}

TEST_P(EngineScenario, DependenciesThatCannotBeStartedAreNamed) {
    sim::ControlState(OpenDiscordBox).checked = true;
    sim::ControlState(OpenSteamBox).checked = true;
    // Both protocols are refused and no executable is put in place, so each dependency runs out of
    // ways to start and gets its own line.
    sim::SetShellOpenResult(L"discord://", 2);
    sim::SetShellOpenResult(L"steam://open/main", 2);
    StartMonitoring(true);
    Tick();
    EXPECT_EQ(Count(L"Discord nao localizado. Abra-o manualmente."), 1u);
    EXPECT_EQ(Count(L"Steam nao localizada. Abra-a manualmente."), 1u);
}

TEST_P(EngineScenario, DependenciesAlreadyRunningAreNeitherStartedNorReported) {
    sim::ControlState(OpenDiscordBox).checked = true;
    sim::ControlState(OpenSteamBox).checked = true;
    sim::AddProcess(L"Discord.exe");
    sim::AddProcess(L"steam.exe");
    StartMonitoring(true);
    Tick(2);
    // Compares the whole list, so an extra line about starting Discord or Steam would fail the
    // test. The first tick writes the preparing line; the second finds both processes, opens the
    // address and begins the launch wait.
    EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"Monitoramento e reconexao automatica ativados.", kPreparing,
                                                     L"Dependencias em execucao. Abrindo FiveM...",
                                                     L"URL enviada ao Explorer (metodo Win+R): fivem://connect/...",
                                                     L"Aguardando processo FiveM; o aceite do Explorer nao confirma "
                                                     L"conexao ao servidor."}));
}

// Ready on the wait's last tick: the request goes out and the wait reports nothing.
TEST_P(EngineScenario, ADependencyReadyAtTheLastMomentStillLetsTheRequestGoOut) {
    sim::ControlState(OpenDiscordBox).checked = true;
    StartMonitoring(true);
    Tick();
    ASSERT_TRUE(monitorSession.attemptWait.preparingDependencies);
    const std::uint32_t waitBegan = monitorSession.attemptWait.dependenciesSinceTick;
    // 39 ticks are 9750 ms. The process appears before the 40th, which lands exactly on 10000 ms,
    // where readiness and expiry both hold; readiness has to be tested first.
    Tick(39);
    sim::AddProcess(L"Discord.exe");
    Tick();
    ASSERT_EQ(os::TickCount32() - waitBegan, 10000u);
    EXPECT_EQ(Count(L"Dependencias em execucao. Abrindo FiveM..."), 1u);
    // Both are "sim" because an expiry on this tick would find Discord running and Steam
    // unchecked. Looking for the line with "nao" would pass without proving anything.
    EXPECT_EQ(Count(L"Limite de 10 segundos. Discord pronto: sim; Steam pronta: sim."), 0u);
}

TEST_P(EngineScenario, TheLaunchWaitEndsWithTheProcessOrAfter120Seconds) {
    struct Case {
        int appearAfterTicks;  // after the request; -1: never
        const wchar_t* message;
        int ticksToMessage;
    };
    // 120 seconds are 480 ticks of 250 ms; 476 is one second earlier. At 480 the process and the
    // limit arrive together, and the process must win.
    const Case cases[] = {
        {476,
         L"Processo do FiveM detectado. Monitoramento de encerramento ativo; conexao ao servidor ainda nao "
         L"confirmada.",
         476},
        {480,  // on the wait's last tick: found, and no warning
         L"Processo do FiveM detectado. Monitoramento de encerramento ativo; conexao ao servidor ainda nao "
         L"confirmada.",
         480},
        {-1, L"AVISO: FiveM nao detectado apos 120 segundos. Verifique a tela do jogo e o log.", 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appearAfterTicks);
        ResetProgram();
        sim::SetTick(GetParam());
        sim::ControlState(ServerEdit).text = L"cidade:30120";
        StartMonitoring(true);
        Tick(2);  // the attempt, then the request
        ASSERT_TRUE(monitorSession.attemptWait.awaitingLaunch);
        int ticks = 0;
        while (ticks < 600 && Count(c.message) == 0) {
            // The launcher is added just before the tick with the same number, so it is found on
            // that tick and both columns of the table agree. A value of -1 never matches, and the
            // bound of 600 ends the loop if no line comes.
            if (++ticks == c.appearAfterTicks) Launcher();
            Tick();
        }
        EXPECT_EQ(ticks, c.ticksToMessage);
        EXPECT_FALSE(monitorSession.attemptWait.awaitingLaunch);
        EXPECT_EQ(Count(L"AVISO: FiveM nao detectado apos 120 segundos. Verifique a tela do jogo e o log."),
                  c.appearAfterTicks < 0 ? 1u : 0u);
        Tick();
        EXPECT_EQ(Count(L"FiveM detectado em execucao."), 0u);  // the launch wait has seen it already
    }
}

// The request guard, the dependency wait and the launch wait, each to the millisecond.
TEST_P(EngineScenario, EachWaitEndsExactlyAtItsLimit) {
    struct Case {
        const char* name;
        std::function<void()> arm;
        // The step is called directly instead of through MonitorTick, so no other rule of the tick
        // can write the line or change the wait under test.
        void (*step)();
        std::uint32_t limit;
        std::wstring line;
    };
    const Case cases[] = {
        {"request guard",
         [] {
             monitorSession.requestGuardActive = true;
             monitorSession.lastRequestTick = os::TickCount32();
         },
         StartReconnectAttempt, 15000, kPreparing},
        {"dependency wait",
         [] {
             sim::ControlState(OpenDiscordBox).checked = true;
             monitorSession.attemptWait.preparingDependencies = true;
             monitorSession.attemptWait.dependenciesSinceTick = os::TickCount32();
         },
         WaitForDependencies, 10000, L"Limite de 10 segundos. Discord pronto: nao; Steam pronta: sim."},
        {"launch wait",
         [] {
             monitorSession.attemptWait.awaitingLaunch = true;
             monitorSession.attemptWait.launchRequestTick = os::TickCount32();
         },
         WaitForFiveMLaunch, 120000,
         L"AVISO: FiveM nao detectado apos 120 segundos. Verifique a tela do jogo e o log."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts every case from a fresh fixture; a flag left over from the previous wait or a
        // line already written would spoil the counts.
        SetUp();
        StartMonitoring(true);
        c.arm();
        // Stops one millisecond before the limit. The step taken there must neither end the wait
        // nor restart it, since a single millisecond more has to be enough.
        sim::AdvanceTick(c.limit - 1);
        c.step();
        EXPECT_EQ(Count(c.line), 0u);
        sim::AdvanceTick(1);
        c.step();
        EXPECT_EQ(Count(c.line), 1u);
    }
}

// The tick itself runs the log watcher, the window diagnostics and the restart schedule.
TEST_F(EngineTest, TheTickRunsTheDetectorsAndTheSchedule) {
    const std::wstring logs = sim::TempFolder() + L"\\Local\\FiveM\\FiveM.app\\logs";
    sim::PutFile(logs + L"\\CitizenFX.log", "inicio\n");
    sim::SetEnvironmentVariable(L"LOCALAPPDATA", sim::TempFolder() + L"\\Local");
    // The local time lies within the minute typed into the restart box below, so the schedule is
    // due during the run.
    sim::SetLocalTime({2025, 3, 7, 9, 5, 3, 0});
    sim::ControlState(Restart1Edit).text = L"09:05";
    Launcher();
    const os::WindowHandle window = sim::AddWindow(Game(), 1280, 720);
    sim::AddChildControl(window, L"Static", L"You have been banned");
    // Reconnection is off here, yet the log watcher, the window diagnostics and the restart
    // schedule must all still run.
    StartMonitoring(false);
    Tick(12);
    EXPECT_EQ(Count(L"Monitor de logs: observando arquivo local (somente novas linhas). Nenhum log e enviado ao "
                    L"Discord."),
              1u);
    EXPECT_EQ(Count(std::wstring(L"Indicio explicito de punicao administrativa.") + kSuspended), 1u);
    EXPECT_EQ(Count(L"Horario de restart atingido. Aguardando encerramento natural do FiveM; nao sera forcado o "
                    L"fechamento."),
              1u);
}

// A closure ends the wait an attempt or a request was in: the next attempt comes 5 s later.
TEST_P(EngineScenario, AClosureEndsAnyWait) {
    for (const bool preparing : {false, true}) {
        SCOPED_TRACE(preparing ? "dependency wait" : "launch wait");
        SetUp();
        sim::ControlState(OpenDiscordBox).checked = true;  // Discord never starts
        // FiveM is already running when monitoring starts, so no attempt begins by itself and the
        // wait set by hand below is the one in force.
        const std::uint32_t launcher = Launcher();
        StartMonitoring(true);
        (preparing ? monitorSession.attemptWait.preparingDependencies : monitorSession.attemptWait.awaitingLaunch) =
            true;
        monitorSession.attemptWait.dependenciesSinceTick = monitorSession.attemptWait.launchRequestTick =
            os::TickCount32();
        sim::RemoveProcess(launcher);
        // Eight ticks are 2 seconds, far from the 10 and 120 second limits of the two waits, so it
        // is the closure that clears their flags and not an expiry.
        EXPECT_EQ(TicksUntil(kClosedWithReconnect, 8), 8);
        EXPECT_FALSE(monitorSession.attemptWait.preparingDependencies || monitorSession.attemptWait.awaitingLaunch);
        EXPECT_EQ(TicksUntil(kPreparing, 40), 20);
    }
}

TEST_F(EngineTest, StartingWithFiveMOpenSkipsTheDetectionLineButReportsTheGame) {
    Launcher();
    Game();
    StartMonitoring(true);
    // Without FiveM the first attempt would come on tick 1, so four ticks are enough to show that
    // a running one holds attempts back.
    Tick(4);
    EXPECT_EQ(Count(L"FiveM detectado em execucao."), 0u);
    EXPECT_EQ(Count(L"Estado local: processo GTA do FiveM identificado; sessao no servidor nao verificada."), 1u);
    EXPECT_EQ(Count(kPreparing), 0u);
}

// StartMonitoring is never called. The window carries a text that would suspend the reconnection,
// so silence here means that it was not read: the counters also show no window queried and no text
// recognition started.
TEST_F(EngineTest, MonitoringOffDoesNothingOnATick) {
    Launcher();
    sim::AddChildControl(sim::AddWindow(Game(), 1280, 720), L"Static", L"You have been banned");
    Tick(100);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(monitorSession.gtaSeen);
    EXPECT_EQ(sim::WindowQuestions(), 0);
    EXPECT_TRUE(sim::OcrReadingsStarted().empty());

    // Nor with the box ticked and the launcher left alone for longer than its rule's 15 s.
    sim::RemoveProcessesNamed(L"FiveM_b2699_GTAProcess.exe");
    sim::ControlState(AutoReconnectBox).checked = true;
    // 100 ticks are 25 seconds, so the launcher's limit would have passed if its count were
    // running.
    Tick(100);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(monitorSession.reconnectSuspended);
}
