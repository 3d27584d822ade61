/*
 * Drives the main window's startup and its control commands against simulated controls, files and
 * message boxes. PrepareControlsAndLog fills the controls from the files and writes the opening
 * log lines; RunButtonCommand runs a command directly, while RunControlCommand also weighs the
 * notification code and whether the control itself sent it. The results are read from the control
 * states, vrq.log, config.txt, the boxes shown and monitorSession. The tests that loop over
 * commands call ResetProgram before each case, so that one case leaves nothing for the next.
 */
#include "app/window_commands.h"

#include "base/activity_log.h"
#include "base/control_ids.h"
#include "base/settings.h"
#include "sim_fixture.h"
#include "vrq_version.h"

class WindowCommandsTest : public SimTest {};

TEST_F(WindowCommandsTest, CreationUnchecksAutoReconnectAndWritesTheFourLinesInOrder) {
    // Settings are read by their place in the file, one to a line; the first is the address
    // expected in ServerEdit below.
    sim::PutFile(DataFile(L"config.txt"), "cidade:1\r\n\r\n\r\n1\r\n1\r\n1\r\n0\r\n\r\n0\r\n");
    sim::PutFile(DataFile(L"crashes.tsv"), "regra um\tR\t\nregra dois\tR\t\n");
    // The box starts checked and disabled, the opposite of what is expected, so the checks pass
    // only if startup sets both.
    sim::ControlState(AutoReconnectBox).checked = true;
    sim::ControlState(AutoReconnectBox).enabled = false;
    PrepareControlsAndLog();
    EXPECT_FALSE(sim::ControlState(AutoReconnectBox).checked);
    EXPECT_TRUE(sim::ControlState(AutoReconnectBox).enabled);
    EXPECT_EQ(sim::ControlState(ServerEdit).text, L"cidade:1");
    const auto lines = FileLines(L"vrq.log");
    ASSERT_EQ(lines.size(), 4u);
    // The first 22 characters of a log line come before the message and are skipped. A line
    // shorter than that would make substr throw.
    EXPECT_EQ(lines[0].substr(22), "Catalogo: 2 regras carregadas de %APPDATA%\\VRQ\\crashes.tsv.");
    EXPECT_EQ(lines[1].substr(22),
              "Frases: 0 frases carregadas de %APPDATA%\\VRQ\\frases.tsv e 0 do frases.tsv ao lado do vrq.exe.");
    EXPECT_EQ(lines[2].substr(22), "VRQ pronto. Preencha os campos para iniciar.");
    EXPECT_EQ(lines[3].substr(22), "Versao " VRQ_VERSION_TEXT ": recuperacao opcional e limitada.");
}

// Files of gigabytes cost one line each: the window opens with the defaults,
// no rule and no phrase of them.
TEST_F(WindowCommandsTest, CreationRefusesEveryFileOverItsCapWithOneLineAndGoesOn) {
    // One byte over the cap: 1048576 + 1 = 1048577, the size the refusal lines must quote.
    for (const wchar_t* name : {L"config.txt", L"crashes.tsv", L"frases.tsv"})
        sim::PutFile(DataFile(name), std::string((1 << 20) + 1, '\n'));
    PrepareControlsAndLog();
    EXPECT_EQ(sim::ControlState(ServerEdit).text, L"");
    const auto refused = [](const char* name) {
        return std::string("Arquivo ignorado: %APPDATA%\\VRQ\\") + name +
               " tem 1048577 bytes, acima do limite de 1048576 bytes.";
    };
    std::vector<std::string> messages;
    for (const std::string& line : FileLines(L"vrq.log"))
        messages.push_back(line.substr(22));
    // Comparing the whole list fixes the order and allows no extra line. Each refused .tsv file
    // still gets its count line, with 0, right after the refusal, and the two closing lines still
    // come.
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  refused("config.txt"),
                  refused("crashes.tsv"),
                  "Catalogo: 0 regras carregadas de %APPDATA%\\VRQ\\crashes.tsv.",
                  refused("frases.tsv"),
                  "Frases: 0 frases carregadas de %APPDATA%\\VRQ\\frases.tsv e 0 do frases.tsv ao lado do vrq.exe.",
                  "VRQ pronto. Preencha os campos para iniciar.",
                  "Versao 2.7.0: recuperacao opcional e limitada.",
              }));
}

TEST_F(WindowCommandsTest, CollapseTogglesTheBoxAndItsCaption) {
    PrepareControlsAndLog();
    RunButtonCommand(CollapseButton);
    EXPECT_FALSE(sim::ControlState(LogBox).shown);
    // The caption names what the next click does, not the present state: EXPANDIR while the box is
    // hidden, RECOLHER while it is shown.
    EXPECT_EQ(sim::ControlState(CollapseButton).text, L"EXPANDIR");
    LogActivity(L"oculto");  // a hidden box still receives entries
    EXPECT_NE(sim::ControlState(LogBox).text.find(L"oculto"), std::wstring::npos);
    RunButtonCommand(CollapseButton);
    EXPECT_TRUE(sim::ControlState(LogBox).shown);
    EXPECT_EQ(sim::ControlState(CollapseButton).text, L"RECOLHER");
}

TEST_F(WindowCommandsTest, UncheckingAutoReconnectEndsEveryWait) {
    monitorSession.attemptWait.preparingDependencies = monitorSession.attemptWait.awaitingLaunch =
        monitorSession.scheduledRecovery.pending = true;
    // The test sets the check mark itself because RunButtonCommand acts on the state it finds.
    // With the box checked the three flags must stay set; unchecked, all three must be cleared.
    sim::ControlState(AutoReconnectBox).checked = true;
    RunButtonCommand(AutoReconnectBox);
    EXPECT_TRUE(monitorSession.attemptWait.preparingDependencies && monitorSession.attemptWait.awaitingLaunch &&
                monitorSession.scheduledRecovery.pending);
    sim::ControlState(AutoReconnectBox).checked = false;
    RunButtonCommand(AutoReconnectBox);
    EXPECT_FALSE(monitorSession.attemptWait.preparingDependencies || monitorSession.attemptWait.awaitingLaunch ||
                 monitorSession.scheduledRecovery.pending);
}

TEST_F(WindowCommandsTest, SaveAndClearReachTheirOperations) {
    // Saving opens no box, so the queued Yes is left for the clearing, whose question is the one
    // box counted below.
    sim::QueueAnswer(os::BoxAnswer::Yes);
    RunButtonCommand(SaveButton);
    EXPECT_EQ(FileLines(L"config.txt").size(), std::size(kSettings));
    RunButtonCommand(ClearButton);
    // The log box ends empty, so clearing must not write an entry of its own there afterwards.
    EXPECT_EQ(sim::ShownBoxes().size(), 1u);
    EXPECT_EQ(sim::ControlState(LogBox).text, L"");
}

// Any program on the desktop can post WM_COMMAND with any code and sender; only
// the shape of a real click (or of the address box losing the focus) from the
// control itself runs anything.
TEST_F(WindowCommandsTest, OnlyTheShapeOfARealClickFromTheControlRunsItsCommand) {
    constexpr unsigned kSetFocus = 0x0100;  // EN_SETFOCUS
    constexpr unsigned kChange = 0x0300;    // EN_CHANGE
    constexpr unsigned kDoubleClicked = 5;  // BN_DOUBLECLICKED
    struct Case {
        int id;
        unsigned notification;
        bool fromThatControl;
        bool runs;
    };
    // Each control answers to one code only: the button to its click, the address box to losing
    // the focus. The id is compared at full width, since SaveButton + 0x10000 cut to 16 bits would
    // pass for the button.
    const Case cases[] = {
        {SaveButton, kButtonClicked, true, true},
        {SaveButton, kButtonClicked, false, false},  // no handle, or another window's
        {SaveButton, kDoubleClicked, true, false},
        {SaveButton, 1, true, false},  // an accelerator's code
        {SaveButton, kEditLostFocus, true, false},
        {ServerEdit, kEditLostFocus, true, true},
        {ServerEdit, kEditLostFocus, false, false},
        {ServerEdit, kButtonClicked, true, false},
        {ServerEdit, kSetFocus, true, false},
        {ServerEdit, kChange, true, false},
        {SaveButton + 0x10000, kButtonClicked, true, false},  // another id whose low word is the button's
        {0, kButtonClicked, true, false},                     // the labels' id
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.notification) + " " +
                     std::to_string(c.fromThatControl));
        // The first row writes config.txt and the second expects it missing, so the files have to
        // be reset as well as the controls.
        ResetProgram();
        sim::ControlState(ServerEdit).text = L"  fivem://connect/cidade:30120  ";
        RunControlCommand(c.id, c.notification, c.fromThatControl);
        // The address box is judged by its rewritten text, the other ids by whether a save created
        // config.txt.
        const bool ran = c.id == ServerEdit ? sim::ControlState(ServerEdit).text == L"cidade:30120"
                                            : sim::FileExists(DataFile(L"config.txt"));
        EXPECT_EQ(ran, c.runs);
    }
}

// Every button's command, and nothing else, from its click; the commands that
// ask first get their box, which is not answered.
TEST_F(WindowCommandsTest, EveryButtonRunsItsOwnCommandOnly) {
    struct Case {
        int id;
        const wchar_t* line;     // the activity-log line it writes, or null
        const wchar_t* caption;  // the box it opens, or null
    };
    const Case cases[] = {
        {SaveButton, L"Configuracao salva somente neste computador.", nullptr},
        {StartStopButton, nullptr, L"VRQ - Permissao"},
        {SelfTestButton, L"Teste textual simulado; nenhum processo foi fechado.", nullptr},
        {ClearButton, nullptr, L"VRQ - Confirmar limpeza"},
        {OpenSteamBox, nullptr, nullptr},
        {LogBox, nullptr, nullptr},
        {UpdateButton, L"Consultando versao no GitHub por HTTPS...", nullptr},  // last: its worker outlives the case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id));
        ResetProgram();
        sim::ControlState(ServerEdit).text = L"cidade:30120";
        sim::ControlState(AutoReconnectBox).checked = true;
        RunButtonCommand(c.id);
        const std::wstring& box = sim::ControlState(LogBox).text;
        if (c.line) {
            EXPECT_NE(box.find(c.line), std::wstring::npos);
        } else {
            // A command with no line in the table must leave the log box empty, so a stray entry
            // fails too.
            EXPECT_EQ(box, L"");
        }
        // An assertion, because the next check reads the first box and there must be one.
        ASSERT_EQ(sim::ShownBoxes().size(), c.caption ? 1u : 0u);
        if (c.caption) {
            EXPECT_EQ(sim::ShownBoxes()[0].caption, c.caption);
        }
        // Holds for StartStopButton as well: its permission box gets no answer, and without one
        // monitoring does not start.
        EXPECT_FALSE(monitorSession.monitoringActive);
    }
    // Waiting here keeps the worker from running on into the next test's simulated state.
    EXPECT_TRUE(sim::WaitForPostedMessages(1));  // the update check's worker has finished
}
