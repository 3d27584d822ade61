/*
 * Exercises the activity log, which sends one stamped line per call both to vrq.log in DataDir and
 * to the log box. The tests read the two sinks back from the simulation and compare them, because
 * a failure or limit in one must not disturb the other. Trimming is tested through real entries
 * and on the pure function that picks the cut. The clearing tests start from one logged entry and
 * queue the player's answer before the call, since the call asks before it touches either sink.
 */
#include "base/activity_log.h"

#include "base/control_ids.h"
#include "sim_fixture.h"

// The width is 1 + 10 + 1 + 8 + 1 + 1 = 22: bracket, date, space, time, bracket, space. Later
// tests skip the stamp with substr(22), so a new format has to change them too. The 999 ms are
// dropped, not rounded up to the next second.
TEST(FormatLogPrefix, IsTwentyTwoCharactersWithLeadingZeros) {
    EXPECT_EQ(FormatLogPrefix({2025, 3, 7, 9, 5, 3, 999}), L"[2025-03-07 09:05:03] ");
    EXPECT_EQ(FormatLogPrefix({2025, 3, 7, 21, 5, 3, 0}), L"[2025-03-07 21:05:03] ");
    // A three-digit year is padded to four, or the stamp would be 21 characters wide.
    EXPECT_EQ(FormatLogPrefix({999, 12, 31, 23, 59, 59, 0}).size(), 22u);
}

class ActivityLogTest : public SimTest {};

TEST_F(ActivityLogTest, WritesEachEntryToTheFileAndTheBoxInCallOrder) {
    // A fixed clock gives both entries the same stamp, so the whole content can be compared
    // exactly.
    sim::SetLocalTime({2025, 3, 7, 9, 5, 3, 0});
    LogActivity(L"primeira");
    LogActivity(L"segunda");
    const std::string expected = "[2025-03-07 09:05:03] primeira\r\n[2025-03-07 09:05:03] segunda\r\n";
    EXPECT_EQ(sim::FileBytes(DataFile(L"vrq.log")), expected);
    EXPECT_EQ(sim::ControlState(LogBox).text, FromLatin1(expected));
}

TEST_F(ActivityLogTest, AppendsToWhatEarlierRunsLeft) {
    sim::PutFile(DataFile(L"vrq.log"), "antiga\r\n");
    LogActivity(L"nova");
    EXPECT_EQ(FileLines(L"vrq.log").size(), 2u);
    EXPECT_EQ(FileLines(L"vrq.log")[0], "antiga");
}

TEST_F(ActivityLogTest, CharactersBeyondLatin1BecomeQuestionMarksOnlyInTheFile) {
    LogActivity(L"Cidade \u00C1rea \u2605");
    // U+00C1 is the single byte C1 in Latin-1, while the star U+2605 has no byte there and is
    // replaced.
    EXPECT_EQ(FileLines(L"vrq.log")[0].substr(22), "Cidade \xC1rea ?");
    EXPECT_NE(sim::ControlState(LogBox).text.find(L"\u00C1rea \u2605\r\n"), std::wstring::npos);
}

TEST_F(ActivityLogTest, AFileThatCannotBeOpenedLeavesTheBoxWorkingAndTheNextEntryRetries) {
    // One append fails and the next succeeds. The lost entry is not kept back for the file, so the
    // file ends with one line and the box with two.
    sim::FailCall(sim::Fault::AppendFileBytes, 1);
    LogActivity(L"so na caixa");
    LogActivity(L"nos dois");
    EXPECT_EQ(FileLines(L"vrq.log").size(), 1u);
    EXPECT_EQ(FileLines(L"vrq.log")[0].substr(22), "nos dois");
    EXPECT_NE(sim::ControlState(LogBox).text.find(L"so na caixa"), std::wstring::npos);
    EXPECT_TRUE(sim::ShownBoxes().empty());
}

TEST_F(ActivityLogTest, ALockedFileOrNoDataDirOnlyAffectsTheFile) {
    sim::LockFile(DataFile(L"vrq.log"));
    LogActivity(L"bloqueado");
    // Joining an empty DataDir with the file name would give \vrq.log, a path at the root of the
    // drive, so the file has to be skipped altogether.
    DataDir.clear();
    LogActivity(L"sem pasta");
    EXPECT_FALSE(sim::FileExists(sim::TempFolder() + L"\\vrq.log"));
    EXPECT_FALSE(sim::FileExists(L"\\vrq.log"));  // nor at the root of the drive
    EXPECT_NE(sim::ControlState(LogBox).text.find(L"sem pasta"), std::wstring::npos);
    EXPECT_NE(sim::ControlState(LogBox).text.find(L"bloqueado"), std::wstring::npos);
}

// Each entry is 22 + 7 + 2 = 31 units. Three take 93 of the 100; a fourth would need 124, so one
// old line goes and the box is back at 93.
TEST_F(ActivityLogTest, AFullBoxDropsItsOldestWholeLinesAndKeepsTheNewEntry) {
    sim::ControlState(LogBox).limit = 100;  // room for three 31-character entries
    LogActivity(L"linha 1");
    LogActivity(L"linha 2");
    LogActivity(L"linha 3");
    LogActivity(L"linha 4");
    const std::wstring box = sim::ControlState(LogBox).text;
    EXPECT_EQ(box.find(L"linha 1"), std::wstring::npos);
    EXPECT_EQ(box.rfind(L"[", 0), 0u);  // starts at a whole line
    EXPECT_NE(box.find(L"linha 4\r\n"), std::wstring::npos);
    EXPECT_EQ(FileLines(L"vrq.log").size(), 4u);  // the file keeps everything
}

// The box at exactly its capacity keeps every line; one unit more drops the
// oldest whole line and nothing else.
TEST_F(ActivityLogTest, TheBoxIsTrimmedOnlyBeyondItsCapacity) {
    const std::wstring prefix = FormatLogPrefix(os::LocalTime());
    const std::wstring first = prefix + L"linha 1\r\n";
    const std::wstring second = prefix + L"linha 2\r\n";
    struct Case {
        std::size_t limit;
        std::wstring box;
    };
    // With 31 units an entry the limits are 62, 61 and 31: both lines fit exactly, one unit short
    // costs the whole first line, and the newest line alone fills the box.
    const Case cases[] = {
        {first.size() + second.size(), first + second},
        {first.size() + second.size() - 1, second},
        {second.size(), second},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        // A fresh control for each case, as text left by the previous one would count against the
        // new limit.
        sim::ControlState(LogBox) = sim::Control{};
        sim::ControlState(LogBox).limit = c.limit;
        LogActivity(L"linha 1");
        LogActivity(L"linha 2");
        EXPECT_EQ(sim::ControlState(LogBox).text, c.box);
    }
}

// The arguments are the box text, the length of the new entry and the limit. The box holds 15
// units, so an entry of 6 under a limit of 20 must free 1 and cuts at 5, while an entry of 11 must
// free 6 and cuts at 10. When no line end frees enough, or there is none, the whole text goes.
TEST(LogBoxHeadToDrop, CutsAtTheFirstLineEndThatMakesRoom) {
    const std::wstring box = L"aaa\r\nbbb\r\nccc\r\n";
    EXPECT_EQ(LogBoxHeadToDrop(box, 5, 100), 0u);
    EXPECT_EQ(LogBoxHeadToDrop(box, 5, 20), 0u);
    EXPECT_EQ(LogBoxHeadToDrop(box, 6, 20), 5u);
    EXPECT_EQ(LogBoxHeadToDrop(box, 10, 20), 5u);  // the first line's end is exactly enough
    EXPECT_EQ(LogBoxHeadToDrop(box, 11, 20), 10u);
    EXPECT_EQ(LogBoxHeadToDrop(box, 20, 20), box.size());
    EXPECT_EQ(LogBoxHeadToDrop(box, 25, 20), box.size());
    EXPECT_EQ(LogBoxHeadToDrop(L"sem fim de linha", 10, 12), 16u);
}

// Starts with one entry in both sinks, so that a test can tell a cleared sink from one that was
// never written.
class ClearActivityLogTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        LogActivity(L"registro");
    }
};

TEST_F(ClearActivityLogTest, AsksFirstAndAnythingButYesKeepsBothSinks) {
    sim::QueueAnswer(os::BoxAnswer::No);
    ClearActivityLog();
    ASSERT_EQ(sim::ShownBoxes().size(), 1u);
    EXPECT_EQ(sim::ShownBoxes()[0].caption, L"VRQ - Confirmar limpeza");
    EXPECT_EQ(sim::ShownBoxes()[0].text,
              L"Apagar os registros exibidos e o arquivo local vrq.log?\n\n"
              L"O monitoramento continuara ativo. Mensagens ja enviadas ao Discord nao serao apagadas.");
    EXPECT_EQ(sim::ShownBoxes()[0].style, os::BoxStyle::QuestionYesNoDefaultNo);
    EXPECT_EQ(FileLines(L"vrq.log").size(), 1u);
    EXPECT_FALSE(sim::ControlState(LogBox).text.empty());
}

TEST_F(ClearActivityLogTest, YesEmptiesBothAndTheNextEntryIsTheFirstLine) {
    monitorSession.monitoringActive = true;
    sim::QueueAnswer(os::BoxAnswer::Yes);
    ClearActivityLog();
    // FileBytes gives an optional, so equality with "" also demands that the file still exists: it
    // is emptied, not deleted.
    EXPECT_EQ(sim::FileBytes(DataFile(L"vrq.log")), "");
    EXPECT_EQ(sim::ControlState(LogBox).text, L"");
    LogActivity(L"depois");
    EXPECT_EQ(FileLines(L"vrq.log").size(), 1u);
    EXPECT_EQ(sim::ControlState(LogBox).text.substr(22), L"depois\r\n");
    EXPECT_TRUE(monitorSession.monitoringActive);
}

TEST_F(ClearActivityLogTest, WithoutDataDirOnlyTheBoxIsEmptied) {
    DataDir.clear();
    sim::QueueAnswer(os::BoxAnswer::Yes);
    ClearActivityLog();
    EXPECT_EQ(sim::ControlState(LogBox).text, L"");
    EXPECT_EQ(sim::ShownBoxes().size(), 1u);  // no warning either
    EXPECT_FALSE(sim::FileExists(L"\\vrq.log"));
}

// The box is cleared even though the file cannot be, and the second message box says so. The
// simulated system text ends in a line break, which has to be trimmed for the closing parenthesis
// to follow directly.
TEST_F(ClearActivityLogTest, AFileThatCannotBeTruncatedWarnsAndKeepsItsContent) {
    sim::LockFile(DataFile(L"vrq.log"));
    sim::QueueAnswer(os::BoxAnswer::Yes);
    ClearActivityLog();
    EXPECT_EQ(sim::ControlState(LogBox).text, L"");
    ASSERT_EQ(sim::ShownBoxes().size(), 2u);
    EXPECT_EQ(sim::ShownBoxes()[1].text,
              L"Painel limpo, mas nao foi possivel apagar o arquivo vrq.log.\n\n"
              L"Win32: 32 (O arquivo j\u00E1 est\u00E1 sendo usado por outro processo.)");
    EXPECT_EQ(sim::ShownBoxes()[1].caption, L"VRQ");
    EXPECT_EQ(sim::ShownBoxes()[1].style, os::BoxStyle::WarningOk);
    EXPECT_EQ(FileLines(L"vrq.log").size(), 1u);
}
