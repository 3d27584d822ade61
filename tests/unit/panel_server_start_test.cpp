/*
 * Exercises EnsurePanelServer against a simulated machine: whether the port answers, whether
 * vrq-panel.exe lies beside vrq.exe, and whether the system lets it start. The table test compares
 * the outcome, the number of starts and the log for each combination; the other test checks which
 * program is started and where its output goes. An answering port settles the matter whether or
 * not the program is there, and a missing program shows in the outcome alone, without a log line.
 */
#include <gtest/gtest.h>

#include "panel/panel_server_start.h"
#include "sim_fixture.h"

namespace {

class PanelServerStartTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        folder_ = sim::TempFolder() + L"\\Programa VRQ";
        sim::SetExecutablePath(folder_ + L"\\vrq.exe");
    }
    void PlaceServer() const { sim::PutFile(Server(), "MZ"); }
    std::wstring Server() const { return folder_ + L"\\vrq-panel.exe"; }

    std::wstring folder_;
};

TEST_F(PanelServerStartTest, DecidesFromThePortAndTheProgramBesideVrq) {
    // A refused start still counts as one start. Error 1260 has no text on the simulated system,
    // so its line ends at the number.
    const struct {
        const char* name;
        bool portAnswers;
        bool serverBeside;
        std::uint32_t startError;
        PanelServerStart outcome;
        std::size_t starts;
        std::vector<std::string> log;
    } cases[] = {
        {"a server answers", true, true, 0, PanelServerStart::AlreadyServed, 0, {}},
        {"a server answers, none beside", true, false, 0, PanelServerStart::AlreadyServed, 0, {}},
        {"nothing answers, none beside", false, false, 0, PanelServerStart::ProgramMissing, 0, {}},
        {"nothing answers",
         false,
         true,
         0,
         PanelServerStart::Started,
         1,
         {"Servidor do painel iniciado pelo VRQ: vrq-panel.exe na porta 5173."}},
        {"the start is refused",
         false,
         true,
         5,
         PanelServerStart::Failed,
         1,
         {"ERRO: servidor do painel (vrq-panel.exe) nao iniciou. Win32: 5 (Acesso negado.)"}},
        {"refused without a system text",
         false,
         true,
         1260,
         PanelServerStart::Failed,
         1,
         {"ERRO: servidor do painel (vrq-panel.exe) nao iniciou. Win32: 1260"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a machine of its own: the program file, the starts and the log of the
        // rows before must not carry over.
        SetUp();
        if (c.serverBeside) PlaceServer();
        sim::SetLoopbackPortAnswers(5173, c.portAnswers);
        sim::SetLoopbackPortAnswers(8000, true);  // another port's server is not this panel's
        sim::SetHelperStartError(c.startError);

        EXPECT_EQ(EnsurePanelServer(5173), c.outcome);
        ASSERT_EQ(sim::HelperStarts().size(), c.starts);
        std::vector<std::string> logged;
        // The first 22 characters of a line come before the message and are cut off; substr throws
        // if a line is shorter than that.
        for (const auto& line : FileLines(L"vrq.log"))
            logged.push_back(line.substr(22));
        EXPECT_EQ(logged, c.log);
    }
}

TEST_F(PanelServerStartTest, StartsTheServerBesideVrqWithItsOutputInTheDataFolder) {
    PlaceServer();
    ASSERT_EQ(EnsurePanelServer(8000), PanelServerStart::Started);
    ASSERT_EQ(sim::HelperStarts().size(), 1u);
    EXPECT_EQ(sim::HelperStarts()[0].program, Server());
    EXPECT_EQ(sim::HelperStarts()[0].outputFile, DataDir + L"\\vrq-panel.log");
}

}  // namespace
