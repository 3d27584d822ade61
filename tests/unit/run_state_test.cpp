// The state the history keeps, read from the session and the processes at the
// end of every tick, and the events noted where the engine logs them.
#include "monitor/run_state.h"

#include <functional>

#include "base/history_line.h"
#include "engine_fixture.h"
#include "monitor/reconnect_attempt.h"
#include "monitor/recovery.h"
#include "monitor/suspension.h"
#include "monitor/suspension_reasons.h"

// Fixture for the history tests. EngineTest drives the simulated engine, and the helper below
// reads back what that engine wrote, so the assertions compare file contents rather than variables
// in memory.
class RunStateTest : public EngineTest {
protected:
    // "name" or "name/detail" of the states, or of the events, of historico.tsv.
    static std::vector<std::string> History(bool events = false) {
        // The file is read afresh on each call, and entries keep the order of its lines, so back()
        // is the latest state noted.
        std::vector<std::string> entries;
        for (const std::string& line : FileLines(L"historico.tsv")) {
            const auto entry = ParseHistoryLine(line);
            if (!entry) {
                // A line that doesn't parse goes into both views, states and events, so a damaged
                // history fails whichever comparison is made instead of being skipped.
                entries.push_back("?");
            } else if (entry->isEvent == events) {
                entries.push_back(ToLatin1(entry->name + (entry->detail.empty() ? L"" : L"/" + entry->detail)));
            }
        }
        return entries;
    }
};

TEST_F(RunStateTest, TheStateIsWhatThePlayerCaresAboutNow) {
    // The two hooks differ in timing: before sets up the processes or network that StartMonitoring
    // finds, while during changes things once one tick has run, and a second tick then records the
    // result.
    struct Case {
        const char* name;
        bool autoReconnect;
        std::function<void()> before;  // before monitoring starts
        std::function<void()> during;  // after the first tick
        std::string state;
    };
    // Several rows differ in one input to show which one decides. The same recovery request gives
    // "recuperando" with reconnection on and "jogo" with it off, and a suspension outranks a
    // running game.
    const Case cases[] = {
        {"FiveM closed, reconnection off", false, [] {}, [] {}, "fechado"},
        {"the launcher alone", false, [] { Launcher(); }, [] {}, "aberto"},
        {"the game", false, [] { Launcher(), Game(); }, [] {}, "jogo"},
        {"the game, reconnection on", true, [] { Launcher(), Game(); }, [] {}, "jogo"},
        {"FiveM closed, reconnection on: VRQ opens it", true, [] { sim::SetInternetConnected(false); }, [] {},
         "recuperando"},
        {"a recovery asked for while the game runs", true, [] { Launcher(), Game(); },
         [] { RaiseRecoveryRequest(os::TickCount32(), RecoveryCause::RestartConfirmed); }, "recuperando"},
        {"the same with reconnection off: nothing will be done", false, [] { Launcher(), Game(); },
         [] { RaiseRecoveryRequest(os::TickCount32(), RecoveryCause::RestartConfirmed); }, "jogo"},
        {"the game ended, its launcher stays", false, [] { Launcher(); },
         [] {
             // The game must be seen by a tick of its own before it is removed; the loop's last
             // tick then finds only the launcher and notes "aberto".
             const std::uint32_t game = Game();
             Tick();
             sim::RemoveProcess(game);
         },
         "aberto"},
        {"suspended, with the reason's name", true, [] { Launcher(), Game(); },
         [] { SuspendReconnect(kLogDisconnectReason); }, "suspenso/desconexao-log"},
        {"suspended for a punishment, even with the game open", true, [] { Launcher(), Game(); },
         [] { SuspendForPunishment(false); }, "suspenso/punicao"},
        {"suspended for the platform's licence", true, [] { Launcher(), Game(); },
         [] { SuspendForPunishment(true); }, "suspenso/restricao-plataforma"},
        {"a hung game scheduled for a controlled restart", true, [] { Launcher(), Game(); },
         [] { monitorSession.scheduledRecovery.pending = true, monitorSession.scheduledRecovery.dueTick = os::TickCount32() + 60000; },
         "recuperando"},
        {"a connect request waiting for the game, its launcher still open", true, [] { Launcher(), Game(); },
         [] {
             // The wait is set by hand and only the game process is removed. The launcher is still
             // running, yet the pending launch makes the state "recuperando" rather than "aberto".
             monitorSession.attemptWait.awaitingLaunch = true;
             monitorSession.attemptWait.launchRequestTick = os::TickCount32();
             sim::RemoveProcessesNamed(L"FiveM_b2699_GTAProcess.exe");
         },
         "recuperando"},
        {"suspended for a reason without a name", false, [] {}, [] { SuspendReconnect(L"Outra coisa."); },
         "suspenso/outro"},
        {"stopped", false, [] { Launcher(), Game(); }, [] { ToggleMonitoring(); }, "desligado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run inside one test, so each needs a full reset, with the clock and server
        // address set again, or it would inherit the session and history of the case before.
        ResetProgram();
        sim::SetTick(kPlainStart);
        sim::ControlState(ServerEdit).text = L"cidade.exemplo.com:30120";
        c.before();
        StartMonitoring(c.autoReconnect);
        Tick();
        c.during();
        Tick();
        // back() on an empty vector is undefined, so this has to be an ASSERT; it leaves the whole
        // test, and later cases don't run.
        ASSERT_FALSE(History().empty());
        // Only the last state is compared, because earlier ticks may have noted others on the way.
        EXPECT_EQ(History().back(), c.state);
    }
}

TEST_F(RunStateTest, StartingNotesTheStateAtOnceAndATickRepeatsNothing) {
    Launcher();
    Game();
    StartMonitoring(false);
    // No tick has run yet, so this entry can only come from StartMonitoring.
    EXPECT_EQ(History(), (std::vector<std::string>{"jogo"}));
    // Four ticks make a second, so this is ten seconds with nothing changing, and the list must
    // still hold a single entry.
    Tick(40);
    EXPECT_EQ(History(), (std::vector<std::string>{"jogo"}));
}

// The events come from the operations that log them, whichever detector saw the cause.
TEST_F(RunStateTest, TheEventsAreNotedWhereTheyAreLogged) {
    struct Case {
        const char* name;
        std::function<void()> cause;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"a confirmed restart", [] { RaiseRecoveryRequest(os::TickCount32(), RecoveryCause::RestartConfirmed); },
         {"restart"}},
        {"a connection error", [] { RaiseRecoveryRequest(os::TickCount32(), RecoveryCause::ConnectionDropped); },
         {"queda/conexao"}},
        {"a join that failed", [] { RaiseRecoveryRequest(os::TickCount32(), RecoveryCause::JoinFailed); },
         {"queda/entrada"}},
        {"a ban, noted once however often seen",
         [] {
             // The second call gives a different reason, but the first suspension stands, so only
             // "punicao/punicao" is expected.
             SuspendForPunishment(false);
             SuspendForPunishment(true);
         },
         {"punicao/punicao"}},
        {"the platform's licence", [] { SuspendForPunishment(true); }, {"punicao/restricao-plataforma"}},
        {"the computer's network",
         [] {
             sim::SetInternetConnected(false);
             // With the network down, neither call counts as an attempt: no "tentativa" is
             // expected, and the repeated call adds no second "queda/rede-local".
             monitorSession.fivemSeen = false;
             StartReconnectAttempt();
             StartReconnectAttempt();
         },
         {"queda/rede-local"}},
        {"the attempts of the run, then their limit",
         [] {
             monitorSession.fivemSeen = false;
             // No ticks run between attempts, so the test clears the guard before each call and
             // the preparing flag after it. Passes one to three note "tentativa/1" to
             // "tentativa/3"; the fourth notes the limit instead.
             for (int i = 0; i < 4; ++i) {
                 monitorSession.requestGuardActive = false;
                 StartReconnectAttempt();
                 monitorSession.attemptWait.preparingDependencies = false;
             }
         },
         {"tentativa/1", "tentativa/2", "tentativa/3", "limite/tentativas"}},
        {"the recoveries of half an hour",
         [] {
             // The window starts now and already holds three recoveries. Raising the request,
             // dated 5000 ms back, notes "restart"; processing it then meets the limit and notes
             // "limite/recuperacoes".
             monitorSession.recoveriesInWindow = 3;
             monitorSession.recoveryWindowStartTick = os::TickCount32();
             RaiseRecoveryRequest(os::TickCount32() - 5000, RecoveryCause::RestartConfirmed);
             ProcessRecoveryRequest();
         },
         {"restart", "limite/recuperacoes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProgram();
        sim::SetTick(kPlainStart);
        sim::ControlState(ServerEdit).text = L"cidade.exemplo.com:30120";
        Launcher();
        Game();
        StartMonitoring(true);
        c.cause();
        // No tick separates the cause from this check, and the whole list is compared, so an
        // extra, missing or reordered event fails.
        EXPECT_EQ(History(true), c.events);
    }
}

TEST_F(RunStateTest, TheWaitForTheCityIsAStateAndHowItEndsAnEvent) {
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "the city answers" : "the city never answers");
        ResetProgram();
        sim::SetTick(kPlainStart);
        sim::ControlState(ServerEdit).text = L"cidade.exemplo.com:30120";
        sim::SetServerProbeAnswer(os::ServerProbeAnswer::NoAnswer);
        StartMonitoring(true);  // FiveM closed: VRQ opens it, once the city answers
        // One second is enough for the state to pass from "recuperando" to "aguardando", with no
        // event noted yet.
        Tick(4);
        EXPECT_EQ(History(), (std::vector<std::string>{"recuperando", "aguardando"}));
        EXPECT_TRUE(History(true).empty());
        if (answers) {
            // A minute of unanswered waiting comes first, so the answer arrives in the middle of
            // the wait.
            Tick(4 * 60);
            sim::SetServerProbeAnswer(os::ServerProbeAnswer::Answered);
        }
        // The answer within the 30 s between probes, or the deadline at 15 minutes.
        int ticks = 0;
        // The short circuit stops the count once an attempt starts, so ticks equals the Tick calls
        // made. The cap of 16 minutes, 3840 ticks, keeps the loop finite; running into it leaves
        // 3841, which fails the check below.
        while (monitorSession.attemptCount == 0 && ticks++ < 4 * 60 * 16)
            Tick();
        // The bounds are 124 ticks, 31 seconds, after an answer, and 3604 ticks, 15 minutes and a
        // second, without one.
        EXPECT_LE(ticks, answers ? 4 * 31 : 4 * 60 * 15 + 4);
        // The end of the wait must be noted before the attempt it releases, and both endings lead
        // to a first attempt.
        EXPECT_EQ(History(true), (std::vector<std::string>{answers ? "entrada" : "limite/espera", "tentativa/1"}));
        EXPECT_EQ(History().back(), "recuperando");
    }
}
