/*
 * Checks what DiagnoseFiveMWindows concludes from the simulated windows of a running game, and
 * what RunCatalogueSelfTest reports on its fixed samples. A pass joins each window's title and
 * child texts, settles on one finding and leaves it in the log and in monitorSession: a recovery
 * request for a restart, suspended reconnection for a punishment or an unexplained disconnection,
 * a notice for a crash. Time moves only when a test advances the simulated clock, which is how the
 * limits are met to the millisecond. Window tests that need crashes.tsv or frases.tsv write the
 * file and load it before the pass, while the self test loads both by itself.
 */
#include "monitor/window_diagnostics.h"

#include "detect/catalogue_self_test.h"
#include "detect/crash_rules.h"
#include "detect/phrase_book.h"
#include "detect/reason_catalogue.h"
#include "engine_fixture.h"
#include "monitor/monitor_session.h"
#include "os/clock.h"

namespace {

// Logged when a restart raises a recovery request; the table of disagreeing windows also works out
// from it whether a request is expected.
constexpr const wchar_t* kRestartSeen = L"RR confirmado na janela; aguardando recuperacao autorizada.";

}  // namespace

class WindowDiagnosticsTest : public EngineTest {
protected:
    // Leaves a game process, a launcher and active monitoring. Tests with several cases call it
    // again before each one, because windows, requests and suspensions of an earlier case would
    // otherwise decide the later ones.
    void SetUp() override {
        EngineTest::SetUp();
        game_ = Game();
        Launcher();
        StartMonitoring(false);
    }
    // A visible window of the game with these child texts (class, text).
    os::WindowHandle GameWindow(std::vector<std::pair<std::wstring, std::wstring>> children,
                                const std::wstring& title = L"FiveM") {
        const os::WindowHandle window = sim::AddWindow(game_, 1280, 720);
        sim::SetWindowTitle(window, title);
        for (const auto& [className, text] : children)
            sim::AddChildControl(window, className, text);
        return window;
    }
    // The game's process id, taken anew by each SetUp, so a window has to be added after the SetUp
    // of its own case.
    std::uint32_t game_ = 0;
};

TEST_F(WindowDiagnosticsTest, APunishmentWinsAndEndsThePass) {
    // The restart window is added first, so the punishment cannot win merely by being met first.
    GameWindow({{L"Static", L"Disconnected by server: server restarting"}});
    GameWindow({{L"Static", L"You have been banned"}});
    DiagnoseFiveMWindows();
    EXPECT_EQ(Messages().back(), std::wstring(L"Indicio explicito de punicao administrativa.") + kSuspended);
    // The restart must not be reported as a second finding either, and no recovery may be
    // requested for a punished player.
    EXPECT_EQ(Count(kRestartSeen), 0u);
    EXPECT_FALSE(monitorSession.recoveryRequest.requested);
}

// One finding per pass, in this order: punishment, restart, disconnection, crash; whichever window shows it.
TEST_F(WindowDiagnosticsTest, WhenWindowsDisagreeTheFirstFindingInOrderActs) {
    const std::wstring restart = L"Disconnected by server: server restarting";
    const std::wstring disconnect = L"Disconnected: sem motivo";
    const std::wstring crash = L"The instruction at ntdll.dll referenced memory";
    const std::wstring suspended = std::wstring(L"Janela: desconexao sem motivo confirmado.") + kSuspended;
    struct Case {
        std::vector<std::wstring> windows;
        std::wstring lastLine;
    };
    // Restart against disconnection, and disconnection against crash, are tried in both window
    // orders, so the rank of the finding and not the order of the windows has to decide.
    const Case cases[] = {
        {{disconnect, restart}, kRestartSeen}, {{restart, disconnect}, kRestartSeen}, {{crash, restart}, kRestartSeen},
        {{crash, disconnect}, suspended},      {{disconnect, crash}, suspended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.windows[0] + L" / " + c.windows[1]));
        SetUp();
        for (const std::wstring& text : c.windows)
            GameWindow({{L"Static", text}});
        DiagnoseFiveMWindows();
        EXPECT_EQ(Messages().back(), c.lastLine);
        // Both flags follow from the expected line: a restart asks for recovery without
        // suspending, an unexplained disconnection suspends without asking.
        EXPECT_EQ(monitorSession.recoveryRequest.requested, c.lastLine == kRestartSeen);
        EXPECT_EQ(monitorSession.reconnectSuspended, c.lastLine == suspended);
    }
}

TEST_F(WindowDiagnosticsTest, WhatEachWindowShowsAndWhatIsNotRead) {
    enum class Owner { Game, OtherProgram, ThisProgram, Gone };
    struct Case {
        const char* name;
        std::vector<std::pair<std::wstring, std::wstring>> children;
        std::wstring title;
        Owner owner;
        bool visible;
        bool iconic;
        std::wstring lastLine;  // empty: nothing logged
    };
    const std::wstring licence = std::wstring(L"Restricao de licenca da plataforma.") + kSuspended;
    const std::wstring banned = std::wstring(L"Indicio explicito de punicao administrativa.") + kSuspended;
    const std::wstring disconnect = std::wstring(L"Janela: desconexao sem motivo confirmado.") + kSuspended;
    const std::vector<std::pair<std::wstring, std::wstring>> expelled = {{L"Static", L"voce foi expulso"}};
    // Only visible windows of the game's process count, minimised or not, and the title is judged
    // like the child texts. "Server restarting soon" gives no finding because it lacks a
    // disconnect word, while the same notice after "Disconnected by server" raises a request in
    // the test above.
    const Case cases[] = {
        {"licence", {{L"Button", L"Platform License Agreement"}}, L"FiveM", Owner::Game, true, false, licence},
        {"title alone", {}, L"You were kicked", Owner::Game, true, false, banned},
        {"minimised windows are read", expelled, L"x", Owner::Game, true, true, banned},
        {"hidden windows are not", expelled, L"x", Owner::Game, false, false, L""},
        {"other programs are not", expelled, L"x", Owner::OtherProgram, true, false, L""},
        {"nor this program, whatever its name", expelled, L"x", Owner::ThisProgram, true, false, L""},
        {"nor a window whose program has gone", expelled, L"x", Owner::Gone, true, false, L""},
        {"edit boxes count for nothing", {{L"Edit", L"You have been banned"}}, L"x", Owner::Game, true, false, L""},
        {"class names are case-sensitive", {{L"STATIC", L"You have been banned"}}, L"x", Owner::Game, true, false, L""},
        {"a disconnection without reason",
         {{L"Static", L"Disconnected: sem motivo"}},
         L"x",
         Owner::Game,
         true,
         false,
         disconnect},
        {"a restart notice alone", {{L"Static", L"Server restarting soon"}}, L"x", Owner::Game, true, false, L""},
        // A crash's words count only beside a connection error or no reason at all.
        {"a restart notice beside a crash's words",
         {{L"Static", L"Server restarting after a fatal error"}},
         L"x",
         Owner::Game,
         true,
         false,
         L""},
        {"a connection error beside a crash's words",
         {{L"Static", L"Connection lost: fatal error"}},
         L"x",
         Owner::Game,
         true,
         false,
         L"Diagnostico de janela: Crash / erro fatal. Confira manualmente."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::uint32_t owner = game_;
        switch (c.owner) {
            case Owner::Game: break;
            case Owner::OtherProgram: owner = sim::AddProcess(L"notepad.exe", L"C:\\Windows\\notepad.exe"); break;
            case Owner::ThisProgram:
                owner = sim::AddProcess(L"FiveM.exe", L"C:\\VRQ\\FiveM.exe");
                // The process is named FiveM.exe like the game, so only its id can tell the pass
                // that the window is this program's own.
                sim::SetOwnProcessId(owner);
                break;
            case Owner::Gone:
                owner = sim::AddProcess(L"FiveM.exe");
                // Removed before the window is added, which leaves a window whose owner id belongs
                // to no running process.
                sim::RemoveProcess(owner);
                break;
        }
        const os::WindowHandle window = sim::AddWindow(owner, 800, 600, c.visible, c.iconic);
        sim::SetWindowTitle(window, c.title);
        for (const auto& [className, text] : c.children)
            sim::AddChildControl(window, className, text);
        // Starting the monitoring may already have logged lines, so only a grown count shows that
        // this pass logged something; the last line alone could be an old one.
        const std::size_t before = Messages().size();
        DiagnoseFiveMWindows();
        EXPECT_EQ(Messages().size() > before ? Messages().back() : L"", c.lastLine);
    }
}

TEST_F(WindowDiagnosticsTest, ADisconnectionWithoutReasonIsIgnoredWhileTheGameLoads) {
    GameWindow({{L"Static", L"Disconnected: sem motivo"}});
    // The load window is counted from this tick.
    monitorSession.connectRequestTick = os::TickCount32();
    // One millisecond short of 6 * 60000 = 360000, where the disconnection is still ignored. The
    // next millisecond reaches the limit, and there it counts.
    sim::AdvanceTick(6 * 60000 - 1);
    DiagnoseFiveMWindows();
    EXPECT_FALSE(monitorSession.reconnectSuspended);
    sim::AdvanceTick(1);
    DiagnoseFiveMWindows();
    EXPECT_TRUE(monitorSession.reconnectSuspended);
}

TEST_F(WindowDiagnosticsTest, ARestartScreenRaisesOneRequestOnceTheLoadWindowIsOver) {
    // The disconnect words and the restart notice sit in separate controls; they make a finding
    // only because a window's texts are joined before they are judged.
    GameWindow({{L"Static", L"Disconnected by server"}, {L"Static", L"Server restarting"}});
    monitorSession.connectRequestTick = os::TickCount32();
    // At 300000 ms the game still counts as loading; 60000 more reach the limit of 360000.
    sim::AdvanceTick(5 * 60000);
    DiagnoseFiveMWindows();
    EXPECT_FALSE(monitorSession.recoveryRequest.requested);
    sim::AdvanceTick(60000);
    // The screen stays up for 20 passes, 250 ms apart, as it would in front of a player who is
    // away. Only the first pass may log and raise the request.
    for (int tick = 0; tick < 20; ++tick) {
        DiagnoseFiveMWindows();
        sim::AdvanceTick(250);
    }
    EXPECT_EQ(Count(kRestartSeen), 1u);
    EXPECT_TRUE(monitorSession.recoveryRequest.requested);
    // The clock has moved on 20 * 250 = 5000 ms since the first pass. The request must keep that
    // pass's tick and not be renewed by the later ones.
    EXPECT_EQ(monitorSession.recoveryRequest.tick, os::TickCount32() - 20 * 250);

    monitorSession.recoveryRequest.requested = false;  // taken by a recovery just now
    // A recovery at this very tick holds back a new request, although the same screen is still
    // showing.
    monitorSession.lastRecoveryTick = os::TickCount32();
    DiagnoseFiveMWindows();
    EXPECT_FALSE(monitorSession.recoveryRequest.requested);
    // At 120001 ms after the last recovery the hold is over, and the screen that is still there
    // raises a request again.
    sim::AdvanceTick(120001);
    DiagnoseFiveMWindows();
    EXPECT_TRUE(monitorSession.recoveryRequest.requested);
}

TEST_F(WindowDiagnosticsTest, ACrashDialogIsReportedWithGuidanceAtMostEvery120Seconds) {
    // Guidance is looked up by the rule's second column, with exact case, and the first match
    // wins: the first row differs in its capitals, the second answers, the third comes too late.
    // None of the first-column texts occurs in the window, so the crash itself is recognised
    // without these rules.
    sim::PutFile(DataDir + L"\\crashes.tsv",
                 "nao usado\tcrash em biblioteca do windows\tcaixa diferente\n"
                 "outra coisa\tCrash em biblioteca do Windows\tReinstale o Visual C++.\n"
                 "mais uma\tCrash em biblioteca do Windows\tso a primeira conta\n");
    LoadCrashRules();
    GameWindow({{L"Static", L"The instruction at ntdll.dll referenced memory"}}, L"FiveM Error");
    // With an address in this box each notice is also posted, which the end of the test counts.
    sim::ControlState(WebhookEdit).text = L"https://discord.com/api/webhooks/1/abcdef";
    DiagnoseFiveMWindows();
    const std::vector<std::wstring> report = {
        L"Diagnostico de janela: Crash em biblioteca do Windows. Confira manualmente.",
        L"Orientacao: Reinstale o Visual C++.",
    };
    const auto messages = Messages();
    // The guidance must follow its notice directly, as the last two lines of the log.
    EXPECT_EQ(std::vector<std::wstring>(messages.end() - 2, messages.end()), report);
    // 119999 ms after the first notice the dialog stays silent; one more makes 120000, and it is
    // reported again.
    sim::AdvanceTick(119999);
    DiagnoseFiveMWindows();
    EXPECT_EQ(Count(report[0]), 1u);
    sim::AdvanceTick(1);
    DiagnoseFiveMWindows();
    EXPECT_EQ(Count(report[0]), 2u);
    // Posts may arrive after the pass has returned, so the test waits for one per notice before
    // reading them.
    ASSERT_TRUE(sim::WaitForHttpsPosts(2));
    for (const auto& post : sim::HttpsPosts())
        EXPECT_NE(post.body.find("VRQ: possivel falha detectada. Confira manualmente."), std::string::npos);
}

// Right after the 32-bit counter wrapped, a notice never given is no recent notice.
TEST_F(WindowDiagnosticsTest, TheFirstCrashNoticeIsGivenEvenRightAfterTheCounterWrapped) {
    // Cut to 32 bits this tick reads 50000. If a last notice of 0 were taken as a real time, it
    // would seem only 50000 ms old, under the 120000 ms interval, and the first notice would be
    // held back.
    sim::SetTick(0x1'0000'0000ull + 50000);
    GameWindow({{L"Static", L"The instruction at ntdll.dll referenced memory"}}, L"FiveM Error");
    DiagnoseFiveMWindows();
    EXPECT_EQ(Messages().back(), L"Diagnostico de janela: Crash em biblioteca do Windows. Confira manualmente.");
}

// The limit is checked before each child: a text of 8191 characters still takes the next one.
TEST_F(WindowDiagnosticsTest, TheChildTextLimitIs8192CharactersToTheCharacter) {
    for (const std::size_t before : {std::size_t{8191}, std::size_t{8192}}) {
        SCOPED_TRACE(before);
        // The first size ends suspended and with its window open; without a fresh start the second
        // would find both.
        SetUp();
        // The title "FiveM" and a space before the child's text.
        GameWindow({{L"Static", std::wstring(before - 6, L'a')}, {L"Button", L"You have been banned"}});
        DiagnoseFiveMWindows();
        // At 8191 the button's ban is read and suspends the reconnection; at 8192 the limit is
        // already reached and the button is left out.
        EXPECT_EQ(monitorSession.reconnectSuspended, before == 8191);
    }
}

TEST_F(WindowDiagnosticsTest, ChildTextsStopOnceTheTextReaches8192Characters) {
    const os::WindowHandle window = GameWindow({{L"Static", std::wstring(8000, L'a')},
                                                {L"Static", std::wstring(300, L'b')},
                                                {L"Button", L"You have been banned"}},
                                               L"FiveM");
    // After the first child the text has 5 + 1 + 8000 = 8006 characters, under the limit, so the
    // second is added whole. That makes 8307: the limit stops further children but does not cut
    // the one that crosses it.
    const std::wstring text = WindowText(window);
    EXPECT_EQ(text.size(), 5 + 1 + 8000 + 1 + 300u);  // the second child still fits, the third does not
    DiagnoseFiveMWindows();
    EXPECT_FALSE(monitorSession.reconnectSuspended);
}

// Kept apart from the fixture above because the self test needs neither a game window nor a
// monitoring session started first.
class CatalogueSelfTest : public EngineTest {};

TEST_F(CatalogueSelfTest, ReportsTheRulesOnTheFixedSamples) {
    struct Case {
        std::string tsv;
        const wchar_t* summary;
    };
    // The summary gives the rules that pass, the hits on a text meant for several rules, and
    // whether a text meant for none stays without a hit. The rule "sample" is broad enough to hit
    // that last text, hence FALHOU; an empty catalogue hits nothing and still reads OK.
    const Case cases[] = {
        {"fatal error\tFatal\t\n0xc0000005\tAcesso\t\naccess violation\tViolacao\t\n",
         L"TESTE: 3/3 regras; teste multiplo: 2; negativo: OK"},
        {"sample\tAmostra\t\n", L"TESTE: 1/1 regras; teste multiplo: 0; negativo: FALHOU"},
        {"", L"TESTE: 0/0 regras; teste multiplo: 0; negativo: OK"},
        {"error: 0xc0000005\tErro\t\n", L"TESTE: 1/1 regras; teste multiplo: 1; negativo: OK"},
    };
    for (const Case& c : cases) {
        sim::PutFile(DataDir + L"\\crashes.tsv", c.tsv);
        // Set by hand so that the check after the run can show that the self test leaves active
        // monitoring alone.
        monitorSession.monitoringActive = true;
        RunCatalogueSelfTest();
        const auto messages = Messages();
        // Guards the indexes below: with fewer than three messages, size() - 3 would wrap.
        ASSERT_GE(messages.size(), 3u);
        // The summary is third from the end because the phrase report comes last, after the note
        // that no process was closed.
        EXPECT_EQ(messages[messages.size() - 3], c.summary);
        EXPECT_EQ(messages[messages.size() - 2], L"Teste textual simulado; nenhum processo foi fechado.");
        EXPECT_TRUE(monitorSession.monitoringActive);
        EXPECT_TRUE(sim::Terminations().empty());
    }
}

// The first run has no frases.tsv and shows the built-in verdicts; the second shows how the
// player's phrases change them. In the file's text the literal is split after \xAD because a hex
// escape takes in every hex digit that follows, and the c of "cio" is one.
TEST_F(CatalogueSelfTest, ReloadsThePhraseBookAndSaysWhatItMakesOfTheSamples) {
    RunCatalogueSelfTest();
    EXPECT_EQ(
        Messages().back(),
        L"TESTE FRASES: 0 frases; desligamento agendado: desconexao sem motivo; ban na tela: nada; aviso ao "
        L"admin: nada; queda de rede: desconexao sem motivo; kick de todos: punicao; kick pelo restart: punicao.");
    // An edit of the player's file takes effect at the next test.
    sim::PutFile(
        DataDir + L"\\frases.tsv",
        "Servidor desligando\treinicio\r\nVoc\xC3\xAA foi banido\tpunicao\r\nexpulso\tpalavra-punicao\r\n"
        "connection timed out\tqueda-rede\r\nall players kicked\texpulsao-geral\r\nserver restart\treinicio\r\n"
        "Voc\xC3\xAA foi expulso:\tmotivo-expulsao\r\nRein\xC3\xAD"
        "cio do servidor\treinicio\r\n");
    RunCatalogueSelfTest();
    // "connection timed out" on the queda-rede list turns the network sample from an unexplained
    // disconnection into a connection error, and the two kick samples become restarts. The admin's
    // notice stays at nada even though "expulso" is now on a list.
    EXPECT_EQ(Messages().back(),
              L"TESTE FRASES: 8 frases; desligamento agendado: reinicio confirmado; ban na tela: punicao; aviso ao "
              L"admin: nada; queda de rede: erro de conexao; kick de todos: reinicio confirmado; kick pelo restart: "
              L"reinicio confirmado.");
    // One entry for each of the file's 8 rows; built-in phrases are not counted, as the 0 of the
    // first run shows.
    EXPECT_EQ(PhraseBook().size(), 8u);
}

// The admin's notice holds no disconnect word: a phrase of each list names
// its own verdict on it.
TEST_F(CatalogueSelfTest, NamesEveryVerdictAPlayersPhraseCanGiveTheSample) {
    struct Case {
        const char* list;
        const wchar_t* verdict;
    };
    // Six lists lead to four verdicts: erro-conexao and queda-rede share one, punicao and
    // motivo-expulsao another.
    const Case cases[] = {
        {"reinicio", L"aviso de reinicio"},
        {"erro-conexao", L"erro de conexao"},
        {"queda-rede", L"erro de conexao"},
        {"punicao", L"punicao"},
        {"motivo-expulsao", L"punicao"},
        {"expulsao-geral", L"nada"},  // everyone kicked, and no restart: no punishment of the player
    };
    for (const Case& c : cases) {
        // The file is rewritten for each list, so one phrase is loaded at a time. It changes only
        // the notice's verdict; the other five samples must keep their built-in ones, which the
        // full line checks.
        sim::PutFile(DataDir + L"\\frases.tsv", std::string("jogador foi expulso\t") + c.list + "\n");
        RunCatalogueSelfTest();
        EXPECT_EQ(Messages().back(),
                  L"TESTE FRASES: 1 frases; desligamento agendado: desconexao sem motivo; ban na "
                  L"tela: nada; aviso ao admin: " +
                      std::wstring(c.verdict) +
                      L"; queda de rede: desconexao sem motivo; kick de todos: punicao; kick "
                      L"pelo restart: punicao.")
            << c.list;
    }
}

TEST_F(WindowDiagnosticsTest, APhraseBookBanWithItsAccentsSuspendsWithoutDisconnectWords) {
    GameWindow({{L"Static", L"Voc\u00EA foi banido deste servidor"}});
    DiagnoseFiveMWindows();
    EXPECT_FALSE(monitorSession.reconnectSuspended);  // the built-in phrase has no accent

    sim::PutFile(DataDir + L"\\frases.tsv", "Voc\xC3\xAA foi banido\tpunicao\n");
    LoadPhraseBook();
    // The same window is judged again with nothing changed but the phrase book, so the suspension
    // can come only from the new phrase.
    DiagnoseFiveMWindows();
    EXPECT_EQ(Messages().back(), std::wstring(L"Indicio explicito de punicao administrativa.") + kSuspended);
}
