// The log follower on real files of a temporary folder and the simulated clock.
#include "monitor/log_watcher.h"

#include <random>

#include "detect/crash_rules.h"
#include "detect/phrase_book.h"
#include "engine_fixture.h"
#include "monitor/monitor_session.h"
#include "os/clock.h"
#include "os/files.h"

namespace {

// Count compares whole messages, so the number of these tells how often the watcher began to
// follow a file.
constexpr const wchar_t* kFollowing =
    L"Monitor de logs: observando arquivo local (somente novas linhas). Nenhum log e enviado ao Discord.";
constexpr const wchar_t* kRestartConfirmed = L"RR confirmado pelo motivo da desconexao; horario local do Windows.";
constexpr const wchar_t* kPossibleDisconnect =
    L"Log local: possivel desconexao detectada. Confirmar estado do jogo antes de recuperar.";

}  // namespace

// Writes logs below a temporary LOCALAPPDATA and calls LogWatcherTick directly instead of
// MonitorTick. The rest of the engine therefore does not run: a requested or pending recovery
// stays as it is until the watcher or the test itself changes it.
class LogWatcherTest : public EngineTest {
protected:
    // Tests with several cases call this again in their loop. They rely on it to clear the
    // messages and the session, since Follow expects exactly one message about following.
    void SetUp() override {
        EngineTest::SetUp();
        sim::SetEnvironmentVariable(L"LOCALAPPDATA", LocalAppData());
        sim::ControlState(WebhookEdit).text = L"https://discord.com/api/webhooks/1/abcdef";
        StartMonitoring(false);
    }

    static std::wstring LocalAppData() { return sim::TempFolder() + L"\\Local"; }
    static std::wstring LogsFolder(bool applicationData = false) {
        return LocalAppData() +
               (applicationData ? L"\\FiveM\\FiveM Application Data\\logs" : L"\\FiveM\\FiveM.app\\logs");
    }
    static std::wstring CitizenLog() { return LogsFolder() + L"\\CitizenFX.log"; }

    // One scan, 2.5 s after the last.
    static void Scan() {
        // The watcher scans only when 2500 ms have passed since its last scan, so a smaller step
        // would make the call do nothing.
        sim::AdvanceTick(2500);
        LogWatcherTick();
    }
    // Starts following a log holding these bytes.
    static void Follow(const std::string& existing = "antes\r\n") {
        // The first scan of a file only puts the read offset at its end, so these bytes are never
        // examined. The default text is 7 bytes long, which the offset checks count on.
        sim::PutFile(CitizenLog(), existing);
        Scan();
        ASSERT_EQ(Count(kFollowing), 1u);
    }
    static void Append(const std::string& bytes) { sim::AppendToFile(CitizenLog(), bytes); }
    static void Rules(const std::string& tsv) {
        // One rule a line, with pattern, label and guidance parted by tabs. The rules count only
        // after LoadCrashRules has read the file.
        sim::PutFile(DataDir + L"\\crashes.tsv", tsv);
        LoadCrashRules();
    }
    static std::size_t Starting(const std::wstring& prefix) {
        std::size_t n = 0;
        for (const auto& m : Messages())
            n += m.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST_F(LogWatcherTest, TheFirstScanOnlyStartsFollowingAndLaterLinesAreActedOn) {
    // The log already holds a disconnect when following begins, and it must not suspend anything.
    Follow("[12:00] Disconnected by server: nada\r\n");
    EXPECT_FALSE(monitorSession.reconnectSuspended);
    Append("[12:01] Disconnected by server: nada\r\n");
    sim::AdvanceTick(2499);
    LogWatcherTick();
    EXPECT_FALSE(monitorSession.reconnectSuspended);  // not yet 2.5 s
    sim::AdvanceTick(1);
    LogWatcherTick();
    EXPECT_TRUE(monitorSession.reconnectSuspended);
    EXPECT_EQ(Count(std::wstring(L"Log: desconexao/rejeicao sem motivo confirmado.") + kSuspended), 1u);
    EXPECT_EQ(sim::OpenFileHandles(), 0);
}

TEST_F(LogWatcherTest, TheNewestMatchingFileOfBothFoldersIsFollowed) {
    struct File {
        bool applicationData;
        const wchar_t* name;
        int age;  // seconds from now
    };
    struct Case {
        const char* name;
        std::vector<File> files;
        std::wstring followed;
    };
    // Time decides only between files whose names qualify, and a later file must be strictly newer
    // to replace the one found before it.
    const Case cases[] = {
        {"the name must say citizen, fivem or client",
         {{false, L"CitizenFX.log", -20}, {false, L"notes.log", -5}},
         L"CitizenFX.log"},
        {"extensions are case-sensitive",
         {{false, L"CitizenFX.log", -20}, {false, L"CitizenFX.LOG", -5}, {false, L"fivem.log.bak", -1}},
         L"CitizenFX.log"},
        {".txt counts", {{false, L"CitizenFX.log", -20}, {false, L"FiveM_client.txt", -5}}, L"FiveM_client.txt"},
        {"the later folder file wins",
         {{false, L"CitizenFX.log", -20}, {true, L"CitizenFX_2.log", -5}},
         L"CitizenFX_2.log"},
        {"or the earlier one when it is newer",
         {{false, L"CitizenFX.log", -5}, {true, L"CitizenFX_2.log", -20}},
         L"CitizenFX.log"},
        {"of one time, the first folder's stays",
         {{false, L"CitizenFX.log", -5}, {true, L"CitizenFX_2.log", -5}},
         L"CitizenFX.log"},
        {"fivem alone names a log", {{false, L"CitizenFX.log", -20}, {false, L"FiveM.log", -5}}, L"FiveM.log"},
        {"client alone names a log", {{false, L"CitizenFX.log", -20}, {false, L"Client.txt", -5}}, L"Client.txt"},
        {"a name without extension is no log",
         {{false, L"CitizenFX.log", -20}, {false, L"CitizenFX", -5}},
         L"CitizenFX.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on an empty machine, so the variable has to be set again before the
        // search.
        sim::Reset();
        sim::SetEnvironmentVariable(L"LOCALAPPDATA", LocalAppData());
        std::wstring expected;
        for (const File& f : c.files) {
            const std::wstring path = LogsFolder(f.applicationData) + L"\\" + f.name;
            sim::PutFile(path, "x");
            sim::SetFileAge(path, f.age);
            // Names do not repeat within a case, so the name alone finds the full path that must
            // be returned.
            if (c.followed == f.name) expected = path;
        }
        EXPECT_EQ(FindNewestFiveMLog(), expected);
    }
    sim::SetEnvironmentVariable(L"LOCALAPPDATA", std::nullopt);
    EXPECT_EQ(FindNewestFiveMLog(), L"");
}

TEST_F(LogWatcherTest, ALogWhoseTimeCannotBeReadIsPassedOver) {
    const std::wstring newer = LogsFolder() + L"\\CitizenFX_novo.log";
    for (const std::wstring& path : {newer, CitizenLog()}) {
        sim::PutFile(path, "x");
        // The file with the longer name is newer and would win if its time could be read.
        sim::SetFileAge(path, path == newer ? -5 : -20);
    }
    sim::HideFileTime(newer);
    EXPECT_EQ(FindNewestFiveMLog(), CitizenLog());
    sim::HideFileTime(CitizenLog());
    EXPECT_EQ(FindNewestFiveMLog(), L"");  // nothing left to compare
}

TEST_F(LogWatcherTest, ANewerLogIsFollowedFromItsEnd) {
    Follow();
    const std::wstring newer = LogsFolder() + L"\\CitizenFX_novo.log";
    // The new log already holds a disconnect line. It stays without effect, because changing to
    // another file starts at that file's end, just like the first scan.
    sim::PutFile(newer, "disconnected by server\r\n");
    // 60 s ahead of the clock makes it newer than the log written just before.
    sim::SetFileAge(newer, 60);
    Scan();
    EXPECT_EQ(Count(kFollowing), 2u);
    EXPECT_EQ(monitorSession.watch.watchedLogPath, newer);
    EXPECT_FALSE(monitorSession.reconnectSuspended);
}

// CitizenFX.log after CitizenFX.log.txt: its path begins the old one's, and it
// is another file all the same.
TEST_F(LogWatcherTest, ANewerLogWhosePathBeginsTheFollowedOnesIsAnotherFile) {
    const std::wstring followed = CitizenLog() + L".txt";
    sim::PutFile(followed, "antes\r\n");
    Scan();
    ASSERT_EQ(monitorSession.watch.watchedLogPath, followed);
    sim::PutFile(CitizenLog(), "disconnected by server\r\n");
    sim::SetFileAge(CitizenLog(), 60);
    Scan();
    EXPECT_EQ(Count(kFollowing), 2u);
    EXPECT_EQ(monitorSession.watch.watchedLogPath, CitizenLog());
    EXPECT_FALSE(monitorSession.reconnectSuspended);
}

TEST_F(LogWatcherTest, OnlyTheLast32768BytesOfABigAppendAreExamined) {
    struct Case {
        bool phraseAtTheEnd;
        bool suspended;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SetUp();
        Follow();
        // The phrase with its two line ends has 24 bytes, which brings the appended text to
        // exactly 100000.
        const std::string filler(100000 - 24, 'a');  // 100000 bytes appended in all
        Append(c.phraseAtTheEnd ? filler + "\ndisconnected by server\n" : "disconnected by server\n" + filler + "\n");
        Scan();
        EXPECT_EQ(monitorSession.reconnectSuspended, c.suspended);
        // The bytes skipped in front of the block count as read too: 7 old bytes plus 100000 new
        // ones. The next scan does not go back for them.
        EXPECT_EQ(monitorSession.watch.logReadOffset, 100000u + 7);
    }
}

TEST_F(LogWatcherTest, ATruncatedLogIsReadAgainFromItsStart) {
    Follow("muitas linhas antigas\r\n");
    sim::PutFile(CitizenLog(), "");
    // The file is now shorter than the offset of 23, so the offset goes back to 0. Without that,
    // the 14 bytes appended next would still end below 23 and would not look like new text.
    Scan();
    EXPECT_EQ(monitorSession.watch.logReadOffset, 0u);
    Append("disconnected:\n");
    Scan();
    EXPECT_TRUE(monitorSession.reconnectSuspended);
}

TEST_F(LogWatcherTest, ALogRewrittenShorterIsReadFromItsFirstByteAndMayGiveTheNoticeAgain) {
    Follow("muitas linhas antigas\r\n");
    Append("connection lost\n");
    Scan();
    EXPECT_EQ(Count(kPossibleDisconnect), 1u);
    monitorSession.recoveryRequest.requested = false;                 // taken by the recovery
    // 32 bytes against an offset of 39. Starting over at the first byte also gives back the
    // notice, which is otherwise given once while a log is followed.
    sim::PutFile(CitizenLog(), "disconnected: server restarting\n");  // shorter than before
    Scan();
    EXPECT_EQ(Count(kRestartConfirmed), 1u);
    EXPECT_EQ(Count(kPossibleDisconnect), 2u);
}

TEST_F(LogWatcherTest, ABlockIsAtMost32768BytesToTheByte) {
    for (const std::size_t appended : {std::size_t{32768}, std::size_t{32769}}) {
        SCOPED_TRACE(appended);
        SetUp();
        Follow();
        const std::string line = "disconnected:\n";
        // The phrase comes first and the filler brings the append to exactly the wanted size. With
        // 32769 bytes the block starts at the second one and holds only isconnected:, which
        // matches nothing.
        Append(line + std::string(appended - line.size() - 1, 'a') + "\n");
        Scan();
        EXPECT_EQ(monitorSession.reconnectSuspended, appended == 32768);  // one more byte cuts the phrase
    }
}

TEST_F(LogWatcherTest, AnUnexplainedDisconnectIsIgnoredWhileTheGameLoads) {
    Follow();
    monitorSession.connectRequestTick = os::TickCount32();
    // The scan adds 2500 ms, so it runs 359999 ms after the request, the last millisecond in which
    // the game counts as loading.
    sim::AdvanceTick(6 * 60000 - 2501);
    Append("disconnected:\n");
    Scan();
    EXPECT_FALSE(monitorSession.reconnectSuspended);
    sim::AdvanceTick(60000);
    Append("disconnected:\n");
    Scan();
    EXPECT_TRUE(monitorSession.reconnectSuspended);
}

TEST_F(LogWatcherTest, AConfirmedRestartRequestsARecoveryAndGivesTheRunsOneNotice) {
    Follow();
    Append("[x] Server restarting - Disconnected by server\r\n");
    Scan();
    EXPECT_EQ(Count(kRestartConfirmed), 1u);
    EXPECT_EQ(Count(kPossibleDisconnect), 1u);
    EXPECT_TRUE(monitorSession.recoveryRequest.requested);
    // The request carries the tick of the scan that made it.
    EXPECT_EQ(monitorSession.recoveryRequest.tick, os::TickCount32());
    const std::size_t lines = Messages().size();
    Append("[y] Server restarting - Disconnected by server\r\n");
    Scan();
    EXPECT_EQ(Messages().size(), lines);  // the request still waits: nothing new

    // No recovery runs in this fixture, so the test clears the request by hand. A new request can
    // then be made, but the notice is not repeated.
    monitorSession.recoveryRequest.requested = false;  // taken by the recovery
    Append("connection lost\r\n");
    Scan();
    EXPECT_TRUE(monitorSession.recoveryRequest.requested);
    EXPECT_EQ(Count(kPossibleDisconnect), 1u);
    ASSERT_TRUE(sim::WaitForHttpsPosts(2));  // the start notice and one more
    std::size_t notices = 0;
    for (const auto& post : sim::HttpsPosts())
        notices += post.body.find("VRQ: indicio de desconexao encontrado no log local. Verificando o FiveM.") !=
                   std::string::npos;
    EXPECT_EQ(notices, 1u);
}

TEST_F(LogWatcherTest, NoRequestWithin120SecondsOfTheLastRecoveryOrDuringTheLoadWindow) {
    Follow();
    monitorSession.lastRecoveryTick = os::TickCount32();
    // This scan runs exactly 120000 ms after the recovery and still requests nothing, so the limit
    // itself is too early. The next one runs at 122501 ms.
    sim::AdvanceTick(120000 - 2500);
    Append("connection lost\n");
    Scan();
    EXPECT_FALSE(monitorSession.recoveryRequest.requested);
    sim::AdvanceTick(1);
    Append("connection lost\n");
    Scan();
    EXPECT_TRUE(monitorSession.recoveryRequest.requested);
}

TEST_F(LogWatcherTest, DuringTheLoadWindowARestartIsNoticedButRequestsNothing) {
    Follow();
    monitorSession.connectRequestTick = os::TickCount32();
    sim::AdvanceTick(6 * 60000 - 2501);
    Append("server restarting - disconnected by server\n");
    Scan();  // one millisecond before the window closes
    // The notice does not wait for the load window to close; only the request does.
    EXPECT_EQ(Count(kPossibleDisconnect), 1u);
    EXPECT_FALSE(monitorSession.recoveryRequest.requested);
    Append("server restarting - disconnected by server\n");
    Scan();
    EXPECT_TRUE(monitorSession.recoveryRequest.requested);
}

TEST_F(LogWatcherTest, APunishmentClearsAnyRecoveryAndSuspends) {
    Follow();
    // Both stages of a recovery are set: one asked for by the watcher and one already scheduled. A
    // punishment has to cancel both.
    monitorSession.recoveryRequest.requested = monitorSession.scheduledRecovery.pending = true;
    Append("Disconnected: You have been banned\n");
    Scan();
    EXPECT_FALSE(monitorSession.recoveryRequest.requested || monitorSession.scheduledRecovery.pending);
    EXPECT_EQ(Messages().back(), std::wstring(L"Indicio explicito de punicao administrativa.") + kSuspended);
}

// Already suspended, the block still takes back what was asked for; a punishment also a pending recovery.
TEST_F(LogWatcherTest, APunishmentWhileSuspendedStillClearsTheRecovery) {
    struct Case {
        const char* line;
        bool clearsPending;
    };
    for (const Case& c :
         {Case{"Disconnected: You have been banned\n", true}, Case{"platform license agreement\n", false}}) {
        SCOPED_TRACE(c.line);
        SetUp();
        Follow();
        // Being suspended must not make the watcher skip the block, or a recovery asked for
        // earlier would survive a punishment.
        monitorSession.reconnectSuspended = true;
        monitorSession.recoveryRequest.requested = monitorSession.scheduledRecovery.pending = true;
        Append(c.line);
        Scan();
        EXPECT_FALSE(monitorSession.recoveryRequest.requested);
        if (c.clearsPending) {
            EXPECT_FALSE(monitorSession.scheduledRecovery.pending);
        }
    }
}

TEST_F(LogWatcherTest, ThePlatformRestrictionIsHandledAloneWithoutRuleReports) {
    Rules("licenca1\tRegra\tdica\n");
    Follow();
    monitorSession.recoveryRequest.requested = true;
    // The line matches the rule as well, so a missing report shows that the restriction ends the
    // handling of the block before the rules are reported.
    Append("licenca1 platform license agreement\n");
    Scan();
    EXPECT_FALSE(monitorSession.recoveryRequest.requested);
    EXPECT_EQ(Messages().back(), std::wstring(L"Restricao de licenca da plataforma.") + kSuspended);
    EXPECT_EQ(Starting(L"Catalogo (indicio no log): "), 0u);
}

TEST_F(LogWatcherTest, AtMostEightRuleReportsPerBlockLongestFirstThenTheRest) {
    std::string tsv;
    std::string line;
    for (int i = 0; i < 10; ++i) {
        // Rule i has i letters x between the same two ends, so all lengths differ and no pattern
        // occurs inside another. Rule 9 is the longest and comes first.
        const std::string pattern = "regra" + std::string(static_cast<std::size_t>(i), 'x') + "fim";
        tsv += pattern + "\tRotulo " + std::to_string(i) + "\t" + (i == 9 ? "" : "dica") + "\n";
        line += pattern + " ";
    }
    Rules(tsv);
    Follow();
    Append(line + "\n");
    Scan();
    // The first block reports rules 9 down to 2. The second holds the same ten patterns, but those
    // eight are still silent, so rules 1 and 0 get their turn.
    EXPECT_EQ(Starting(L"Catalogo (indicio no log): "), 8u);
    EXPECT_EQ(Starting(L"Orientacao: "), 8u);
    // Two messages came before the first report, the one about following the log among them.
    EXPECT_EQ(Messages()[2], L"Catalogo (indicio no log): Rotulo 9 | regraxxxxxxxxxfim");
    EXPECT_EQ(Messages()[3], L"Orientacao: ");  // an empty guidance still gets its line
    Append(line + "\n");
    Scan();
    EXPECT_EQ(Starting(L"Catalogo (indicio no log): "), 10u);
    EXPECT_EQ(Messages().back(), L"Orientacao: dica");
    EXPECT_EQ(Messages()[Messages().size() - 2], L"Catalogo (indicio no log): Rotulo 0 | regrafim");
}

TEST_F(LogWatcherTest, ARuleIsSilentFor120SecondsAfterItsReport) {
    Rules("silencio\tRotulo\tdica\n");
    Follow();
    Append("silencio\n");
    Scan();
    // The three scans run at 0, 60000 and 122500 ms. The match at 60000 is swallowed and does not
    // prolong the silence, or the last one would be swallowed too.
    sim::AdvanceTick(60000 - 2500);
    Append("silencio\n");
    Scan();
    EXPECT_EQ(Starting(L"Catalogo (indicio no log): "), 1u);
    sim::AdvanceTick(60000);
    Append("silencio\n");
    Scan();
    EXPECT_EQ(Starting(L"Catalogo (indicio no log): "), 2u);
}

// Each report starts a new silence, to the millisecond.
TEST_F(LogWatcherTest, TheSilenceEndsExactly120SecondsAfterTheLastReport) {
    for (const std::uint32_t after : {119999u, 120000u}) {
        SCOPED_TRACE(after);
        SetUp();
        Rules("silencio\tRotulo\tdica\n");
        Follow();
        Append("silencio\n");
        Scan();
        // Puts the second match exactly 120000 ms after the first report, where it is reported
        // again. The time in after is then counted from this second report.
        sim::AdvanceTick(120000 - 2500);
        Append("silencio\n");
        Scan();
        ASSERT_EQ(Starting(L"Catalogo (indicio no log): "), 2u);
        sim::AdvanceTick(after - 2500);
        Append("silencio\n");
        Scan();
        EXPECT_EQ(Starting(L"Catalogo (indicio no log): "), after == 120000 ? 3u : 2u);
    }
}

TEST_F(LogWatcherTest, ALogThatCannotBeOpenedIsTriedAgainWithTheSameBytes) {
    for (const sim::Fault fault : {sim::Fault::OpenForSharedReading, sim::Fault::SizeOf}) {
        SCOPED_TRACE(static_cast<int>(fault));
        SetUp();
        Follow();
        Append("disconnected:\n");
        sim::FailCall(fault, 1);
        Scan();
        EXPECT_FALSE(monitorSession.reconnectSuspended);
        // Nothing was appended since the failed scan, so the line can be found only if that scan
        // left the read offset where it was.
        Scan();
        EXPECT_TRUE(monitorSession.reconnectSuspended);
    }
}

// A folder is never a log, whatever its name and time.
TEST_F(LogWatcherTest, AFolderNamedLikeANewerLogIsPassedOver) {
    Follow();
    const std::wstring folder = LogsFolder() + L"\\CitizenFX_pasta.log";
    os::CreateFolderTree(folder);
    sim::SetFileAge(folder, 60);
    Append("disconnected:\n");
    Scan();
    EXPECT_EQ(monitorSession.watch.watchedLogPath, CitizenLog());
    EXPECT_TRUE(monitorSession.reconnectSuspended);
}

// The rules see the log's bytes as written: only A to Z lowered, the line
// ends kept.
TEST_F(LogWatcherTest, TheCrashRulesReadTheLogAsWritten) {
    // The first pattern has a small accented letter and the log a capital one. Only A to Z are
    // lowered, so the two bytes stay different and the rule must not match. The second pattern
    // needs the blanks on both sides of its word, so they must survive loading.
    Rules(
        "\xE9rro grave\tAcentuado\t\n"
        " fim \tEspaco\t\n");
    Follow();
    Append("\xC9RRO GRAVE\r\nlinha com fim \r\n");
    Scan();
    // One report in all, and the next line shows that it belongs to the second rule.
    EXPECT_EQ(Starting(L"Catalogo (indicio no log): "), 1u);
    EXPECT_EQ(Starting(L"Catalogo (indicio no log): Espaco"), 1u);
}

TEST_F(LogWatcherTest, NothingHappensWhileMonitoringIsOff) {
    // SetUp has started monitoring, so this call stops it.
    ToggleMonitoring();
    sim::PutFile(CitizenLog(), "x\n");
    Scan();
    EXPECT_EQ(Count(kFollowing), 0u);
}

// Random appends (whole and half lines), newer files, truncations and pauses,
// against a model of what must be examined: a rule token is reported exactly
// when all of it lies in the block a scan reads.
TEST_F(LogWatcherTest, RandomFollowingSeesExactlyWhatTheModelSays) {
    // The fixed seed gives the same 1000 sequences on each run, so the sequence number in a
    // failure is enough to find it again.
    std::mt19937 random(20261220);
    for (int sequence = 0; sequence < 1000; ++sequence) {
        SCOPED_TRACE(sequence);
        ResetProgram();
        monitorSession.monitoringActive = true;
        // 25 scans of 2.5 s take at most 62.5 s, so starts 200 s apart keep the clock moving
        // forward from one sequence to the next.
        sim::SetTick(kPlainStart + 200'000ull * static_cast<std::uint64_t>(sequence));
        sim::SetEnvironmentVariable(L"LOCALAPPDATA", LocalAppData());
        std::string tsv;
        // A step uses up at most one token, so 25 are enough for 25 steps. The closing # keeps a
        // token cut in two from matching by its first part.
        for (int t = 0; t < 25; ++t)
            tsv += "tok" + std::to_string(1000 + t) + "#\tT\t\n";
        Rules(tsv);

        int nextToken = 0;
        std::wstring path = CitizenLog();
        std::string content = "inicio\n";
        sim::PutFile(path, content);
        sim::SetFileAge(path, 0);
        // The model's own read position, kept apart from the watcher's so that the two can
        // disagree.
        std::size_t offset = 0;
        bool following = false;
        int fileAge = 0;
        // The rest of a line written in part. The next step of that kind writes it first, possibly
        // after other text has come between and broken the token for good.
        std::string pendingHalf;
        std::vector<std::string> expected;
        std::vector<std::string> seen;
        auto model = [&] {
            // The first look at a file only jumps to its end, as the watcher does.
            if (!following) {
                following = true;
                offset = content.size();
                return;
            }
            if (content.size() < offset) offset = 0;
            if (content.size() == offset) return;
            // With 40000 bytes appended after offset 7 the size is 40007, so the block starts at
            // 7239 and whatever stands between 7 and there is never examined.
            const std::size_t start = content.size() - offset > 32768 ? content.size() - 32768 : offset;
            const std::string block = content.substr(start);
            std::vector<std::string> found;
            for (int t = 0; t < nextToken; ++t) {
                const std::string token = "tok" + std::to_string(1000 + t) + "#";
                if (block.find(token) != std::string::npos) found.push_back(token);
            }
            // Every token is as long as the others: table order is report order.
            for (std::size_t i = 0; i < found.size() && i < 8; ++i)
                expected.push_back(found[i]);
            // Moves past tokens beyond the eighth as well. They are not written again, so they
            // never get a report.
            offset = content.size();
        };
        // Writing moves a file's time; each file keeps the age that makes it newest in turn.
        auto write = [&](const std::string& bytes) {
            sim::AppendToFile(path, bytes);
            sim::SetFileAge(path, fileAge);
            content += bytes;
        };
        for (int step = 0; step < 25; ++step) {
            switch (random() % 8) {
                case 0:
                case 1:
                case 2: write("linha tok" + std::to_string(1000 + nextToken++) + "# fim\n"); break;
                case 3: {
                    const std::string line = "meia tok" + std::to_string(1000 + nextToken++) + "# linha\n";
                    // The cut lies between 1 and the length less 1, so neither part is empty.
                    const std::size_t cut = 1 + random() % (line.size() - 1);
                    write(pendingHalf + line.substr(0, cut));
                    pendingHalf = line.substr(cut);
                    break;
                }
                case 4:  // now and then more than one scan may read
                    write(std::string(random() % 4 == 0 ? 30000 + random() % 10000 : 100 + random() % 2000, 'f') +
                          "\n");
                    break;
                case 5: {  // FiveM begins a newer log
                    path = LogsFolder() + L"\\CitizenFX_" + std::to_wstring(step) + L".log";
                    content = "novo\n";
                    sim::PutFile(path, content);
                    // Each new log is 10 s newer than the one before it, so the watcher has to
                    // change over.
                    sim::SetFileAge(path, fileAge += 10);
                    // Makes the model start again at the new file's end. A token not yet scanned
                    // in the old file is lost to both sides.
                    following = false;
                    pendingHalf.clear();
                    break;
                }
                case 6: {
                    content.clear();
                    sim::PutFile(path, "");
                    sim::SetFileAge(path, fileAge);
                    pendingHalf.clear();
                    break;
                }
                default: break;  // a pause
            }
            // About one step in three goes without a scan, so several changes can pile up before
            // the watcher looks.
            if (random() % 3 != 0) {
                // The model runs only after a scan and on the same content, so both take their
                // block from the same bytes.
                Scan();
                model();
            }
        }
        for (const auto& message : Messages()) {
            const std::wstring prefix = L"Catalogo (indicio no log): T | ";
            // After the label T and the bar comes the pattern, which is the token itself.
            if (message.rfind(prefix, 0) == 0) seen.push_back(ToUtf8(message.substr(prefix.size())));
        }
        // Compares the order as well as the content, over the whole sequence.
        ASSERT_EQ(seen, expected);
    }
}

// Phrases of the player's phrase book count in the log, in UTF-8 or ISO-8859-1,
// beside the client's own disconnect words.
TEST_F(LogWatcherTest, ThePhraseBookConfirmsARestartAndFindsAPunishment) {
    // The book is in UTF-8, while the second log line below has the same accented letter as the
    // single byte EA. Both forms must match.
    sim::PutFile(DataDir + L"\\frases.tsv", "Servidor desligando\treinicio\nVoc\xC3\xAA foi banido\tpunicao\n");
    LoadPhraseBook();
    Follow();
    Append("[    48213] [net] Disconnected by server: [txAdmin] Servidor desligando (agendado para 06:00).\r\n");
    Scan();
    EXPECT_EQ(Count(kRestartConfirmed), 1u);
    EXPECT_TRUE(monitorSession.recoveryRequest.requested);
    EXPECT_FALSE(monitorSession.reconnectSuspended);

    Append("[    48214] [chat] Voc\xEA foi banido deste servidor\r\n");  // ISO-8859-1
    Scan();
    EXPECT_FALSE(monitorSession.recoveryRequest.requested);
    EXPECT_EQ(Messages().back(), std::wstring(L"Indicio explicito de punicao administrativa.") + kSuspended);
}

// The phrase book's own rules reach the log watcher: a network drop and a kick
// of everyone for a restart request a recovery where the catalogue alone
// suspends; a personal kick for another reason still suspends. In the load
// window a kick for a restart, like a restart, requests nothing, while a network
// drop there is VRQ's own join failing, which ends that request at once.
TEST_F(LogWatcherTest, ThePhraseBooksRulesRecoverFromANetworkDropAndAKickForARestart) {
    sim::PutFile(DataDir + L"\\frases.tsv",
                 "connection timed out\tqueda-rede\nall players kicked\texpulsao-geral\nserver restart\treinicio\n"
                 "you have been kicked:\tmotivo-expulsao\n");
    LoadPhraseBook();
    Follow();
    struct Case {
        const char* line;
        bool endsTheJoin;  // what it does one millisecond before the load window closes
    };
    const Case cases[] = {
        {"[  61002] [net] Disconnected by server: Server->client connection timed out. Last seen 45102 msec ago.\r\n",
         true},
        {"[  61003] [net] Disconnected by server: [txAdmin] All players kicked: Server restart in 1 minute.\r\n",
         false},
        {"[  61004] [net] Disconnected by server: [txAdmin] You have been kicked: Server restart.\r\n", false},
    };
    for (const Case& c : cases) {
        const std::string line = c.line;
        SCOPED_TRACE(line);
        monitorSession.connectRequestTick = os::TickCount32();
        // Together with the scan this gives 359999 ms, so each line is first seen in the last
        // millisecond of the load window.
        sim::AdvanceTick(6 * 60000 - 2501);
        Append(line);
        Scan();
        EXPECT_EQ(monitorSession.recoveryRequest.requested, c.endsTheJoin);
        EXPECT_FALSE(monitorSession.reconnectSuspended);
        if (!c.endsTheJoin) {
            // The second scan runs 362499 ms after the request, when the same line does lead to a
            // recovery.
            Append(line);  // once the load window has closed
            Scan();
            EXPECT_TRUE(monitorSession.recoveryRequest.requested);
            EXPECT_FALSE(monitorSession.reconnectSuspended);
        }
        monitorSession.recoveryRequest.requested = false;  // taken by the recovery
        // Puts the last recovery far enough back that the next scan lies beyond the 120 s in which
        // no recovery may be requested.
        monitorSession.lastRecoveryTick = os::TickCount32() - 120000;
    }
    // Everyone is kicked but no restart is named. The load window of the last case has closed, so
    // the unexplained disconnect suspends instead of being ignored.
    Append("[  61005] [net] Disconnected by server: [txAdmin] All players kicked: maintenance.\r\n");
    Scan();
    EXPECT_TRUE(monitorSession.reconnectSuspended);
    EXPECT_EQ(Messages().back(), std::wstring(L"Log: desconexao/rejeicao sem motivo confirmado.") + kSuspended);
    monitorSession.reconnectSuspended = false;  // the player resumes
    Append("[  61006] [net] Disconnected by server: [txAdmin] You have been kicked: cheating.\r\n");
    Scan();
    EXPECT_EQ(Messages().back(), std::wstring(L"Indicio explicito de punicao administrativa.") + kSuspended);
}

// A connection error while VRQ's own connect request loads is that join
// failing: the request is over and a recovery is asked for, even right after
// the last one; every other class keeps its meaning in the load window.
TEST_F(LogWatcherTest, AConnectionErrorWhileTheGameLoadsEndsTheJoinAndNothingElseDoes) {
    const std::wstring failedJoin =
        L"Entrada na cidade falhou (erro de conexao durante o carregamento); nova tentativa quando a cidade "
        L"responder.";
    struct Case {
        const char* line;
        bool failedJoin;
        bool suspended;
    };
    const Case cases[] = {
        {"[net] connection lost\r\n", true, false},
        {"[net] Server restarting - Disconnected by server\r\n", false, false},
        {"[net] disconnected:\r\n", false, false},
        {"[net] Disconnected: You have been banned\r\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SetUp();
        Follow();
        const std::uint32_t request = os::TickCount32();
        monitorSession.connectRequestTick = request;
        // A recovery this recent would normally block a new request for 120 s. The failed join
        // must get through all the same.
        monitorSession.lastRecoveryTick = request;  // the recovery that led to this request
        Append(c.line);
        Scan();
        EXPECT_EQ(Count(failedJoin), c.failedJoin ? 1u : 0u);
        // Zero ends the request and with it the load window. In the other cases the tick has to
        // stay untouched.
        EXPECT_EQ(monitorSession.connectRequestTick, c.failedJoin ? 0u : request);
        EXPECT_EQ(monitorSession.recoveryRequest.requested, c.failedJoin);
        EXPECT_EQ(monitorSession.reconnectSuspended, c.suspended);
        // More of the same failure asks nothing more.
        monitorSession.recoveryRequest.requested = false;
        Append(c.line);
        Scan();
        // This scan runs 5 s after the recovery. With its request already ended, the repeated
        // connection error is no failed join any more and brings no second message.
        EXPECT_EQ(Count(failedJoin), c.failedJoin ? 1u : 0u);
    }
}
