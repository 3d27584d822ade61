#include "app/window_commands.h"

#include "base/activity_log.h"
#include "base/control_ids.h"
#include "sim_fixture.h"
#include "vrq_version.h"

class WindowCommandsTest : public SimTest {};

TEST_F(WindowCommandsTest, CreationUnchecksAutoReconnectAndWritesTheFourLinesInOrder) {
    sim::PutFile(DataFile(L"config.txt"), "cidade:1\r\n\r\n\r\n1\r\n1\r\n1\r\n0\r\n\r\n0\r\n");
    sim::PutFile(DataFile(L"crashes.tsv"), "regra um\tR\t\nregra dois\tR\t\n");
    sim::ControlState(AutoReconnectBox).checked = true;
    sim::ControlState(AutoReconnectBox).enabled = false;
    PrepareControlsAndLog();
    EXPECT_FALSE(sim::ControlState(AutoReconnectBox).checked);
    EXPECT_TRUE(sim::ControlState(AutoReconnectBox).enabled);
    EXPECT_EQ(sim::ControlState(ServerEdit).text, L"cidade:1");
    const auto lines = FileLines(L"vrq.log");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(22), "Catalogo: 2 regras carregadas de %APPDATA%\\VRQ\\crashes.tsv.");
    EXPECT_EQ(lines[1].substr(22),
              "Frases: 0 frases carregadas de %APPDATA%\\VRQ\\frases.tsv e 0 do frases.tsv ao lado do vrq.exe.");
    EXPECT_EQ(lines[2].substr(22), "VRQ pronto. Preencha os campos para iniciar.");
    EXPECT_EQ(lines[3].substr(22), "Versao " VRQ_VERSION_TEXT ": recuperacao opcional e limitada.");
}

TEST_F(WindowCommandsTest, CollapseTogglesTheBoxAndItsCaption) {
    PrepareControlsAndLog();
    RunCommand(CollapseButton, false);
    EXPECT_FALSE(sim::ControlState(LogBox).shown);
    EXPECT_EQ(sim::ControlState(CollapseButton).text, L"EXPANDIR");
    LogActivity(L"oculto");  // a hidden box still receives entries
    EXPECT_NE(sim::ControlState(LogBox).text.find(L"oculto"), std::wstring::npos);
    RunCommand(CollapseButton, false);
    EXPECT_TRUE(sim::ControlState(LogBox).shown);
    EXPECT_EQ(sim::ControlState(CollapseButton).text, L"RECOLHER");
}

TEST_F(WindowCommandsTest, UncheckingAutoReconnectEndsEveryWait) {
    monitorSession.preparingDependencies = monitorSession.awaitingLaunch = monitorSession.recoveryPending = true;
    sim::ControlState(AutoReconnectBox).checked = true;
    RunCommand(AutoReconnectBox, false);
    EXPECT_TRUE(monitorSession.preparingDependencies && monitorSession.awaitingLaunch &&
                monitorSession.recoveryPending);
    sim::ControlState(AutoReconnectBox).checked = false;
    RunCommand(AutoReconnectBox, false);
    EXPECT_FALSE(monitorSession.preparingDependencies || monitorSession.awaitingLaunch ||
                 monitorSession.recoveryPending);
}

TEST_F(WindowCommandsTest, ServerEditIsNormalisedOnlyWhenItLosesTheFocus) {
    sim::ControlState(ServerEdit).text = L"  fivem://connect/cidade:30120  ";
    RunCommand(ServerEdit, false);
    EXPECT_EQ(sim::ControlState(ServerEdit).text, L"  fivem://connect/cidade:30120  ");
    RunCommand(ServerEdit, true);
    EXPECT_EQ(sim::ControlState(ServerEdit).text, L"cidade:30120");
}

TEST_F(WindowCommandsTest, SaveAndClearReachTheirOperations) {
    sim::QueueAnswer(os::BoxAnswer::Yes);
    RunCommand(SaveButton, false);
    EXPECT_EQ(FileLines(L"config.txt").size(), 9u);
    RunCommand(ClearButton, false);
    EXPECT_EQ(sim::ShownBoxes().size(), 1u);
    EXPECT_EQ(sim::ControlState(LogBox).text, L"");
}
