// historico.tsv: its lines, what is written when, what is read back, the
// 30-day bound, a daylight-saving change, and a file that cannot be written.
#include "base/run_history.h"

#include <chrono>
#include <string>
#include <vector>

#include "base/activity_log.h"
#include "base/history_line.h"
#include "sim_fixture.h"

namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 24 * kHour;
// 2025-03-07 12:05:03 UTC, the simulated machine's own moment.
constexpr std::int64_t kMachineStart = 1741349103;

os::CivilTime CivilAt(std::int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds instant{std::chrono::seconds{seconds}};
    const sys_days day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> time{instant - day};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(time.hours().count()),
            static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()), 0};
}

// The computer's clocks at this moment, in a zone this many minutes from UTC.
void SetClock(std::int64_t utcSeconds, int offsetMinutes = -180) {
    sim::SetUtcTime(CivilAt(utcSeconds));
    sim::SetLocalTime(CivilAt(utcSeconds + offsetMinutes * 60));
}

std::string Line(const std::string& time, const std::string& kind, const std::string& name,
                 const std::string& detail = "") {
    return time + "\t" + kind + "\t" + name + (detail.empty() ? "" : "\t" + detail) + "\r\n";
}

std::string TimeText(std::int64_t utcSeconds, int offsetMinutes = -180) {
    SetClock(utcSeconds, offsetMinutes);
    return ToLatin1(HistoryStampNow().time);
}

}  // namespace

class RunHistoryTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        SetClock(kMachineStart);
    }

    static std::wstring HistoryFile() { return DataFile(L"historico.tsv"); }

    // "name" or "name/detail" of every readable line of the file, in order;
    // "?" for a line that is not one.
    static std::vector<std::string> FileEntries() {
        std::vector<std::string> entries;
        for (const std::string& line : FileLines(L"historico.tsv")) {
            const auto entry = ParseHistoryLine(line);
            entries.push_back(!entry ? "?" : ToLatin1(entry->name + (entry->detail.empty() ? L"" : L"/" + entry->detail)));
        }
        return entries;
    }

    static std::vector<std::string> RecentNames(std::int64_t now) {
        std::vector<std::string> names;
        for (const HistoryEntry& entry : RecentRunHistory(now))
            names.push_back(ToLatin1(entry.name));
        return names;
    }

    static std::size_t LogLinesContaining(const std::wstring& text) {
        std::size_t n = 0;
        for (const std::string& line : FileLines(L"vrq.log"))
            n += FromLatin1(line).find(text) != std::wstring::npos;
        return n;
    }

    static constexpr const wchar_t* kWriteFailure = L"Historico: falha ao gravar historico.tsv";
};

TEST_F(RunHistoryTest, EachChangeOfStateIsOneLineAndARepeatedStateNone) {
    struct Note {
        bool event;
        int code;
        const wchar_t* detail;
    };
    const auto state = [](RunState s, const wchar_t* reason = L"") { return Note{false, static_cast<int>(s), reason}; };
    const auto event = [](RunEvent e, const wchar_t* detail = L"") { return Note{true, static_cast<int>(e), detail}; };
    struct Case {
        const char* name;
        std::vector<Note> notes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"before the first run, monitoring off is nothing", {state(RunState::MonitoringOff)}, {}},
        {"a repeated state writes nothing",
         {state(RunState::GameRunning), state(RunState::GameRunning), state(RunState::GameRunning)},
         {"jogo"}},
        {"every change is a line",
         {state(RunState::FiveMClosed), state(RunState::FiveMOpen), state(RunState::GameRunning),
          state(RunState::Recovering), state(RunState::WaitingForCity), state(RunState::GameRunning),
          state(RunState::MonitoringOff)},
         {"fechado", "aberto", "jogo", "recuperando", "aguardando", "jogo", "desligado"}},
        {"the same state for another reason is a change",
         {state(RunState::Suspended, L"punicao"), state(RunState::Suspended, L"punicao"),
          state(RunState::Suspended, L"limite-tentativas")},
         {"suspenso/punicao", "suspenso/limite-tentativas"}},
        {"events are never merged, and a state after them is still the same state",
         {state(RunState::GameRunning), event(RunEvent::RestartConfirmed), event(RunEvent::RestartConfirmed),
          state(RunState::GameRunning), event(RunEvent::ReconnectAttempt, L"1"), event(RunEvent::NetworkDrop, L"conexao"),
          event(RunEvent::Punishment, L"punicao"), event(RunEvent::CrashFamily, L"Falha grafica"),
          event(RunEvent::LimitReached, L"tentativas"), event(RunEvent::JoinAfterWait)},
         {"jogo", "restart", "restart", "tentativa/1", "queda/conexao", "punicao/punicao", "falha/Falha grafica",
          "limite/tentativas", "entrada"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProgram();
        for (const Note& note : c.notes) {
            if (note.event) {
                NoteRunEvent(static_cast<RunEvent>(note.code), note.detail);
            } else {
                NoteRunState(static_cast<RunState>(note.code), note.detail);
            }
        }
        EXPECT_EQ(FileEntries(), c.lines);
    }
}

TEST_F(RunHistoryTest, ALineIsTheLocalTimeWithItsOffsetTheKindTheNameAndTheDetail) {
    sim::SetLocalTime({2025, 3, 7, 9, 5, 3, 999});
    sim::SetUtcTime({2025, 3, 7, 12, 5, 4, 2});  // read a moment later than the local clock
    NoteRunState(RunState::Suspended, L"punicao");
    SetClock(kMachineStart + 60, 330);  // India
    NoteRunEvent(RunEvent::CrashFamily, L" Falha\tgr\u00E1fica\r\n \u4E2D " + std::wstring(60, L'x'));
    SetClock(kMachineStart + 120, -150);  // Newfoundland in summer
    NoteRunEvent(RunEvent::RestartConfirmed);
    SetClock(kMachineStart + 180, 15 * 60);  // a clock that cannot be local time is taken as UTC
    NoteRunState(RunState::GameRunning);
    sim::SetUtcTime({2025, 2, 30, 12, 0, 0, 0});  // a clock that is no date at all: the first moment
    NoteRunState(RunState::FiveMOpen);

    // Kept as given, its spaces too, without its control characters.
    const std::string detail = " Falhagr\xE1" "fica ? " + std::string(48 - 16, 'x');
    EXPECT_EQ(sim::FileBytes(HistoryFile()), Line("2025-03-07T09:05:03-03:00", "estado", "suspenso", "punicao") +
                                                 Line("2025-03-07T17:36:03+05:30", "evento", "falha", detail) +
                                                 Line("2025-03-07T09:37:03-02:30", "evento", "restart") +
                                                 Line("2025-03-07T12:08:03+00:00", "estado", "jogo") +
                                                 Line("1970-01-01T00:00:00+00:00", "estado", "aberto"));
    // What the page gets is what the file holds.
    // The entries keep the order they were noted in, whatever their clocks said.
    const auto recent = RecentRunHistory(kMachineStart + 200);
    ASSERT_EQ(recent.size(), 5u);
    EXPECT_EQ(recent[1].detail, FromLatin1(detail));
    EXPECT_EQ(recent[0].instant, kMachineStart);  // the moment the local time names
    EXPECT_EQ(recent[2].instant, kMachineStart + 120);
    EXPECT_EQ(recent[3].instant, kMachineStart + 180);  // taken as UTC: the UTC clock's moment
}

// The farthest zone from UTC is still local time; a local clock that is no
// date gives way to UTC.
TEST_F(RunHistoryTest, TheFarthestZoneIsLocalAndAnUnreadableLocalClockGivesWayToUtc) {
    SetClock(kMachineStart, 14 * 60);  // Kiribati
    NoteRunState(RunState::GameRunning);
    sim::SetUtcTime(CivilAt(kMachineStart + 60));
    sim::SetLocalTime({2025, 2, 30, 9, 6, 3, 0});
    NoteRunState(RunState::FiveMOpen);
    EXPECT_EQ(sim::FileBytes(HistoryFile()), Line("2025-03-08T02:05:03+14:00", "estado", "jogo") +
                                                 Line("2025-03-07T12:06:03+00:00", "estado", "aberto"));
    const auto recent = RecentRunHistory(kMachineStart + 60);
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].instant, kMachineStart);
    EXPECT_EQ(recent[1].instant, kMachineStart + 60);
}

TEST(HistoryLine, OnlyTheFilesOwnLinesAreRead) {
    struct Case {
        const char* line;
        bool read;
    };
    const Case cases[] = {
        {"2025-03-07T09:05:03-03:00\testado\tjogo", true},
        {"2025-03-07T09:05:03+14:00\tevento\trestart", true},
        {"2025-03-07T09:05:03-03:00\testado\tsuspenso\tpunicao", true},
        {"2024-02-29T23:59:59+00:00\tevento\tfalha\tCrash \xE1", true},
        {"", false},
        {"2025-03-07T09:05:03-03:00\testado\tjo", false},            // torn inside the name
        {"2025-03-07T09:05:03-03:00\testado", false},                // torn after the kind
        {"2025-03-07T09:05:03-03", false},                           // torn inside the time
        {"2025-03-07T09:05:03-03:00\testado\tjogar", false},         // a name this version does not know
        {"2025-03-07T09:05:03-03:00\tevent\trestart", false},        // unknown kind
        {"2025-03-07T09:05:03-03:00\tevento\tjogo", false},          // a state's name as an event
        {"2025-03-07T09:05:03-03:00\testado\tjogo\t", false},        // an empty detail is never written
        {"2025-03-07T09:05:03-03:00\testado\tjogo\ta\tb", false},    // five fields
        {"2025-02-29T09:05:03-03:00\testado\tjogo", false},          // no such day
        {"2025-03-07T24:00:00-03:00\testado\tjogo", false},
        {"2025-03-07T09:60:00-03:00\testado\tjogo", false},
        {"2025-03-07T09:05:03-14:01\testado\tjogo", false},          // beyond any zone
        {"2025-03-07 09:05:03-03:00\testado\tjogo", false},
        {"2025-03-07T09:05:03Z\testado\tjogo", false},
        {"2025-03-07T09:05:0x-03:00\testado\tjogo", false},
        {"[2025-03-07 09:05:03] FiveM detectado em execucao.", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseHistoryLine(c.line).has_value(), c.read) << c.line;
    const auto entry = ParseHistoryLine("2025-03-07T09:05:03-03:00\testado\tsuspenso\tpunicao");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->instant, kMachineStart);
    EXPECT_FALSE(entry->isEvent);
    EXPECT_EQ(entry->detail, L"punicao");
}

// Only the one form VRQ writes is a time: every character of it in its place,
// digits where digits go, a date that exists, a real zone.
TEST(HistoryLine, ATimeIsReadOnlyInTheFormVrqWritesIt) {
    const std::wstring written = L"2025-03-07T09:05:03-03:00";
    ASSERT_EQ(ParseHistoryTime(written), kMachineStart);
    // Each character turned into one just below '0', one just above '9', a digit
    // and a letter; a digit that stays a digit is the table's below.
    const auto isDigit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    for (std::size_t i = 0; i < written.size(); ++i) {
        for (const wchar_t other : {L'/', L':', L'0', L'x'}) {
            if (other == written[i] || (isDigit(other) && isDigit(written[i]))) continue;
            std::wstring changed = written;
            changed[i] = other;
            EXPECT_FALSE(ParseHistoryTime(changed)) << ToUtf8(changed);
        }
    }
    struct Case {
        const wchar_t* time;
        bool read;
    };
    const Case cases[] = {
        {L"2025-03-07T09:05:03-03:000", false},  // one character more
        {L"2025-03-07T09:05:03-03:0", false},
        {L"1601-01-01T00:00:00+00:00", true},  // the computer's own first day
        {L"1600-12-31T23:59:59+00:00", false},
        {L"2025-03-07T09:05:59-03:00", true},
        {L"2025-03-07T09:05:60-03:00", false},
        {L"2025-03-07T23:59:59+14:00", true},
        {L"2025-03-07T09:05:03+00:59", true},
        {L"2025-03-07T09:05:03+00:60", false},
        {L"2025-12-31T09:05:03-03:00", true},
        {L"2025-13-01T09:05:03-03:00", false},
        {L"2025-00-10T09:05:03-03:00", false},
        {L"2025-01-00T09:05:03-03:00", false},
        {L"2025-01-32T09:05:03-03:00", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseHistoryTime(c.time).has_value(), c.read) << ToUtf8(c.time);
    // The zone moves the instant, its sign included.
    EXPECT_EQ(ParseHistoryTime(L"2025-03-07T12:05:03+00:00"), kMachineStart);
    EXPECT_EQ(ParseHistoryTime(L"2025-03-07T13:35:03+01:30"), kMachineStart);
}

// The detail is the reason as VRQ wrote it: kept whole, spaces and case
// included, and only VRQ's own kinds and names, as written, are read.
TEST(HistoryLine, KindNameAndDetailAreReadExactlyAsWritten) {
    const std::string time = "2025-03-07T09:05:03-03:00";
    const std::string longest(kHistoryDetailLength, 'a');
    struct Case {
        std::string line;
        bool read;
    };
    const Case cases[] = {
        {time + "\tESTADO\tjogo", false},
        {time + "\testado \tjogo", false},
        {time + "\testado\tJogo", false},
        {time + "\testado\t jogo", false},
        {time + "\tevento\tfalha\t" + longest, true},
        {time + "\tevento\tfalha\t" + longest + "a", false},
        {time + "\tevento\tfalha\tCrash\x01", false},
        {time + "\tevento\tfalha\tCrash\x1F", false},
        {time + "\tevento\tfalha\tCrash\x7F", false},
        {time + "\tevento\tfalha\tCrash\x80", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseHistoryLine(c.line).has_value(), c.read) << c.line;
    const auto entry = ParseHistoryLine(time + "\tevento\tfalha\t Crash GTA V ");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->detail, L" Crash GTA V ");

    EXPECT_EQ(HistoryDetail(L" Crash\x7F GTA\x01 V\x1F "), L" Crash GTA V ");
    EXPECT_EQ(HistoryDetail(std::wstring(kHistoryDetailLength + 5, L'b')), std::wstring(kHistoryDetailLength, L'b'));
    EXPECT_EQ(HistoryDetail(L"Falha \u00C9 \u4E2D"), L"Falha \u00C9 ?");
}

// FiveM, the computer or VRQ stopped half way through a line.
TEST_F(RunHistoryTest, ATornLastLineIsSkippedAndTheNextLineStartsAfterIt) {
    const std::string whole = Line(TimeText(kMachineStart - 2 * kHour), "estado", "jogo") +
                              Line(TimeText(kMachineStart - kHour), "evento", "restart");
    for (const std::string& torn : {std::string("2025-03-07T08:"), std::string("2025-03-07T08:10:00-03:00\testado\tsus"),
                                   std::string("2025-03-07T08:10:00-03:00\testado\tsuspenso"),
                                   std::string("2025-03-07T08:10:00-03:00\testado\tsuspenso\tpun"),
                                   std::string("2025-03-07T08:10:00-03:00\testado\tsuspenso\tpunicao\r")}) {
        SCOPED_TRACE(torn);
        ResetProgram();
        SetClock(kMachineStart);
        sim::PutFile(HistoryFile(), whole + torn);
        OpenRunHistory();
        // The torn line is not the last state: that is still the game, so VRQ notes it stopped.
        EXPECT_EQ(RecentNames(kMachineStart), (std::vector<std::string>{"jogo", "restart", "desligado"}));
        NoteRunState(RunState::FiveMOpen);
        EXPECT_EQ(FileEntries(), (std::vector<std::string>{"jogo", "restart", "?", "desligado", "aberto"}));
        EXPECT_EQ(sim::FileBytes(HistoryFile())->substr(0, whole.size() + torn.size()), whole + torn);
    }
}

TEST_F(RunHistoryTest, StartingReadsTheLastDayAndNotesThatVrqWasNotMonitoring) {
    sim::PutFile(HistoryFile(), Line(TimeText(kMachineStart - 3 * kDay), "estado", "recuperando") +
                                    Line(TimeText(kMachineStart - 2 * kDay), "estado", "jogo") +
                                    Line(TimeText(kMachineStart - 2 * kDay + 60), "evento", "restart") +
                                    "lixo que outro programa escreveu\r\n" +
                                    Line(TimeText(kMachineStart - 5 * kHour), "evento", "queda", "conexao") +
                                    Line(TimeText(kMachineStart - 4 * kHour), "estado", "fechado"));
    SetClock(kMachineStart);
    OpenRunHistory();
    // The state in force when the day began, then the day.
    EXPECT_EQ(RecentNames(kMachineStart), (std::vector<std::string>{"jogo", "queda", "fechado", "desligado"}));
    EXPECT_EQ(FileEntries().back(), "desligado");

    // Already off: starting again adds nothing, and closing neither.
    const auto before = sim::FileBytes(HistoryFile());
    OpenRunHistory();
    CloseRunHistory();
    EXPECT_EQ(sim::FileBytes(HistoryFile()), before);

    // A history that ends with an event after the last state: that state counts.
    ResetProgram();
    sim::PutFile(HistoryFile(), Line(TimeText(kMachineStart - kHour), "estado", "desligado") +
                                    Line(TimeText(kMachineStart - kHour), "evento", "falha", "Falha"));
    SetClock(kMachineStart);
    OpenRunHistory();
    EXPECT_EQ(FileEntries(), (std::vector<std::string>{"desligado", "falha/Falha"}));
    NoteRunState(RunState::MonitoringOff);
    EXPECT_EQ(FileEntries(), (std::vector<std::string>{"desligado", "falha/Falha"}));

    // Without a history there is nothing to note, and the first line begins the file.
    ResetProgram();
    sim::PutFile(DataFile(L"vrq.log"), "");
    OpenRunHistory();
    CloseRunHistory();
    EXPECT_FALSE(sim::FileExists(HistoryFile()));

    // Closing during a run ends it.
    NoteRunState(RunState::GameRunning);
    CloseRunHistory();
    EXPECT_EQ(FileEntries(), (std::vector<std::string>{"jogo", "desligado"}));

    // An empty file is no torn line: the first line begins it; a single byte is one.
    ResetProgram();
    sim::PutFile(HistoryFile(), "");
    SetClock(kMachineStart);
    OpenRunHistory();
    NoteRunState(RunState::GameRunning);
    EXPECT_EQ(sim::FileBytes(HistoryFile()), Line(TimeText(kMachineStart), "estado", "jogo"));
    ResetProgram();
    sim::PutFile(HistoryFile(), "x");
    SetClock(kMachineStart);
    OpenRunHistory();
    NoteRunState(RunState::GameRunning);
    EXPECT_EQ(FileEntries(), (std::vector<std::string>{"?", "jogo"}));

    // No file, and the folder cannot be listed: the worst is assumed, a line
    // that may be torn is ended first.
    ResetProgram();
    sim::FailCall(sim::Fault::ListFolder);
    SetClock(kMachineStart);
    OpenRunHistory();
    NoteRunState(RunState::GameRunning);
    EXPECT_EQ(FileEntries(), (std::vector<std::string>{"?", "jogo"}));
}

// Without a data folder there is no file: nothing is read from or written to
// the disk's root, and the panel still has the day.
TEST_F(RunHistoryTest, WithoutADataFolderTheHistoryStaysInMemory) {
    DataDir.clear();
    sim::PutFile(L"\\historico.tsv", Line(TimeText(kMachineStart - kHour), "estado", "jogo"));
    SetClock(kMachineStart);
    OpenRunHistory();
    EXPECT_TRUE(RecentRunHistory(kMachineStart).empty());
    NoteRunState(RunState::FiveMOpen);
    EXPECT_EQ(sim::FileBytes(L"\\historico.tsv"), Line(TimeText(kMachineStart - kHour), "estado", "jogo"));
    SetClock(kMachineStart);
    EXPECT_EQ(RecentNames(kMachineStart), (std::vector<std::string>{"aberto"}));
    EXPECT_EQ(LogLinesContaining(kWriteFailure), 0u);
}

TEST_F(RunHistoryTest, LinesOlderThanThirtyDaysGoInOneStepThatKeepsTheNewerOnes) {
    std::string old;
    std::string kept;
    for (int day = 40; day >= 1; --day) {
        std::string& part = day >= 30 ? old : kept;
        part += Line(TimeText(kMachineStart - day * kDay), "estado", "jogo");
        part += Line(TimeText(kMachineStart - day * kDay + kHour), "estado", "desligado");
    }
    struct Case {
        const char* name;
        sim::Fault fault;
        int nth;
    };
    // The file read back for the trim (the second read: the first is the
    // start's), or the replacement, fails.
    for (const Case c : {Case{"read", sim::Fault::ReadAt, 2}, Case{"replace", sim::Fault::ReplaceFileWith, 1}}) {
        SCOPED_TRACE(c.name);
        ResetProgram();
        sim::PutFile(HistoryFile(), old + kept);
        SetClock(kMachineStart);

        // The file stays whole, nothing is left beside it, and the next try
        // waits an hour.
        sim::FailCall(c.fault, c.nth);
        OpenRunHistory();
        EXPECT_EQ(sim::FileBytes(HistoryFile()), old + kept);
        EXPECT_FALSE(sim::FileExists(HistoryFile() + L".tmp"));
        SetClock(kMachineStart + kHour - 1);
        NoteRunState(RunState::GameRunning);
        EXPECT_EQ(sim::FileBytes(HistoryFile())->substr(0, old.size()), old);

        SetClock(kMachineStart + kHour);
        NoteRunState(RunState::FiveMClosed);
        const std::string now = Line(TimeText(kMachineStart + kHour - 1), "estado", "jogo") +
                                Line(TimeText(kMachineStart + kHour), "estado", "fechado");
        EXPECT_EQ(sim::FileBytes(HistoryFile()), kept + now);
        EXPECT_FALSE(sim::FileExists(HistoryFile() + L".tmp"));
        EXPECT_EQ(LogLinesContaining(L"Historico"), 0u);
    }
}

TEST_F(RunHistoryTest, TheFileIsRewrittenOnlyOnceItsOldestLineIsADayPastTheThirty) {
    struct Case {
        std::int64_t oldestAge;
        bool trimmed;
    };
    for (const Case c : {Case{31 * kDay, false}, Case{31 * kDay + 1, true}}) {
        SCOPED_TRACE(c.oldestAge);
        ResetProgram();
        const std::string oldest = Line(TimeText(kMachineStart - c.oldestAge), "estado", "jogo");
        const std::string newer = Line(TimeText(kMachineStart - 29 * kDay), "estado", "fechado");
        sim::PutFile(HistoryFile(), oldest + newer);
        SetClock(kMachineStart);
        NoteRunEvent(RunEvent::RestartConfirmed);  // a line goes out before the file was opened
        OpenRunHistory();
        const std::string added = Line(TimeText(kMachineStart), "evento", "restart") +
                                  Line(TimeText(kMachineStart), "estado", "desligado");
        EXPECT_EQ(sim::FileBytes(HistoryFile()), (c.trimmed ? "" : oldest) + newer + added);
    }
}

// A megabyte to the byte stays whole; one line more and the file is cut.
TEST_F(RunHistoryTest, TheFileIsCutOnlyOnceItGrowsPastAMegabyte) {
    const std::string time = TimeText(kMachineStart - kHour);
    std::string lines;
    while (lines.size() + 200 < 1024 * 1024)
        lines += Line(time, "evento", "tentativa", "1234567890");
    // A line is 45 bytes and its detail; the last two make up the rest.
    const std::size_t rest = 1024 * 1024 - lines.size();
    lines += Line(time, "evento", "tentativa", std::string(rest - 45 - 93, 'x'));
    lines += Line(time, "evento", "tentativa", std::string(48, 'y'));
    ASSERT_EQ(lines.size(), 1024u * 1024u);
    sim::PutFile(HistoryFile(), lines);
    SetClock(kMachineStart);
    OpenRunHistory();
    EXPECT_EQ(sim::FileBytes(HistoryFile()), lines);
    NoteRunState(RunState::GameRunning);
    EXPECT_LE(sim::FileBytes(HistoryFile())->size(), 512u * 1024u + 64u);
}

// The cut keeps the newest lines that fit in half a megabyte, to the byte.
TEST_F(RunHistoryTest, TheCutKeepsExactlyHalfAMegabyteWhenTheLinesFit) {
    const std::string time = TimeText(kMachineStart - kHour);
    const std::string detail = "1234567890123456789";
    const std::string line = Line(time, "evento", "tentativa", detail);
    ASSERT_EQ(line.size(), 64u);
    std::string lines;
    for (int i = 0; i < 16384; ++i)  // a megabyte to the byte
        lines += line;
    sim::PutFile(HistoryFile(), lines);
    SetClock(kMachineStart - kHour);
    OpenRunHistory();
    NoteRunEvent(RunEvent::ReconnectAttempt, FromLatin1(detail));  // 64 bytes more: past the megabyte
    const std::string kept = *sim::FileBytes(HistoryFile());
    EXPECT_EQ(kept.size(), 512u * 1024u);
    EXPECT_TRUE(kept == std::string(lines, 0, 512 * 1024));
}

TEST_F(RunHistoryTest, AFileGrownPastAMegabyteKeepsItsNewestHalf) {
    const std::string time = TimeText(kMachineStart - kHour);
    std::string lines;
    for (int attempt = 1; lines.size() <= 1024 * 1024; ++attempt)
        lines += Line(time, "evento", "tentativa", std::to_string(attempt));
    lines += Line(time, "estado", "jogo");
    sim::PutFile(HistoryFile(), lines);
    SetClock(kMachineStart);
    OpenRunHistory();
    const std::string bytes = *sim::FileBytes(HistoryFile());
    // The newest whole lines up to half a megabyte, then the line of this start.
    const std::string last = Line(TimeText(kMachineStart), "estado", "desligado");
    ASSERT_GT(bytes.size(), last.size());
    EXPECT_EQ(bytes.substr(bytes.size() - last.size()), last);
    const std::string kept = bytes.substr(0, bytes.size() - last.size());
    EXPECT_LE(kept.size(), 512u * 1024u);
    EXPECT_GT(kept.size(), 512u * 1024u - 64);
    EXPECT_EQ(lines.substr(lines.size() - kept.size()), kept);
    EXPECT_EQ(kept.substr(0, 26), time + "\t");
}

// The summer time of southern Brazil ended at midnight, 2019-02-17: the clocks
// went from 00:00 -02:00 back to 23:00 -03:00, and the hour before midnight ran twice.
// No line end in the last megabyte: nothing there is a line, the next line
// starts on a line of its own, and the trim keeps only that.
TEST_F(RunHistoryTest, AMegabyteWithoutALineEndIsNoLineAndGoesAtTheTrim) {
    sim::PutFile(HistoryFile(), std::string(1024 * 1024 + 1, 'x'));
    OpenRunHistory();
    EXPECT_TRUE(RecentRunHistory(kMachineStart).empty());
    NoteRunState(RunState::GameRunning);
    EXPECT_EQ(sim::FileBytes(HistoryFile()), Line(TimeText(kMachineStart), "estado", "jogo"));
}

TEST_F(RunHistoryTest, ANightAcrossADaylightChangeCountsRealHours) {
    const std::int64_t change = 1550368800;  // 2019-02-17 02:00 UTC
    SetClock(change - 2 * kHour, -120);
    NoteRunState(RunState::GameRunning);  // 22:00 -02:00
    SetClock(change - 30 * 60, -120);
    NoteRunEvent(RunEvent::RestartConfirmed);  // 23:30 -02:00
    SetClock(change - 29 * 60, -120);
    NoteRunState(RunState::Recovering);  // 23:31 -02:00
    SetClock(change + 10 * 60, -180);
    NoteRunState(RunState::GameRunning);  // 23:10 -03:00, an hour after 23:10 -02:00

    EXPECT_EQ(sim::FileBytes(HistoryFile()), Line("2019-02-16T22:00:00-02:00", "estado", "jogo") +
                                                 Line("2019-02-16T23:30:00-02:00", "evento", "restart") +
                                                 Line("2019-02-16T23:31:00-02:00", "estado", "recuperando") +
                                                 Line("2019-02-16T23:10:00-03:00", "estado", "jogo"));
    // The next evening at 23:00 -03:00: the restart, 23.5 hours earlier by the
    // clock on the wall, was 24.5 real hours ago and is outside the day.
    const std::int64_t evening = change + kDay;
    const auto recent = RecentRunHistory(evening);
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].name, L"recuperando");
    EXPECT_EQ(recent[1].name, L"jogo");
    EXPECT_EQ(recent[1].instant - recent[0].instant, 39 * 60);
    // Read back when VRQ starts that evening, the same.
    SetClock(evening, -180);
    OpenRunHistory();
    EXPECT_EQ(RecentNames(evening), (std::vector<std::string>{"recuperando", "jogo", "desligado"}));
}

// A file whose size or bytes cannot be read is left as it is: what it holds
// stays, and the next line is written after it on a line of its own.
TEST_F(RunHistoryTest, AFileThatCannotBeReadAtTheStartIsLeftWhole) {
    for (const sim::Fault fault : {sim::Fault::SizeOf, sim::Fault::ReadAt}) {
        SCOPED_TRACE(static_cast<int>(fault));
        ResetProgram();
        const std::string before = Line(TimeText(kMachineStart - kHour), "estado", "jogo");
        sim::PutFile(HistoryFile(), before);
        SetClock(kMachineStart);
        sim::FailCall(fault);
        OpenRunHistory();
        EXPECT_TRUE(RecentRunHistory(kMachineStart).empty());
        NoteRunState(RunState::FiveMOpen);
        EXPECT_EQ(FileEntries(), (std::vector<std::string>{"jogo", "?", "aberto"}));
    }
}

// A run that lasts: lines of this run also go once a day past the 30.
TEST_F(RunHistoryTest, ARunLongerThanAMonthDropsItsOwnOldLines) {
    OpenRunHistory();
    NoteRunState(RunState::GameRunning);
    SetClock(kMachineStart + 2 * kDay);
    NoteRunState(RunState::FiveMOpen);
    SetClock(kMachineStart + 31 * kDay + 1);
    NoteRunState(RunState::GameRunning);
    EXPECT_EQ(FileEntries(), (std::vector<std::string>{"aberto", "jogo"}));
}

// A line written exactly 24 hours ago is no longer of the day.
TEST_F(RunHistoryTest, TheDayBeginsJustAfterTheSameMomentYesterday) {
    sim::PutFile(HistoryFile(), Line(TimeText(kMachineStart - kDay), "evento", "restart") +
                                    Line(TimeText(kMachineStart - kDay + 1), "evento", "queda", "conexao") +
                                    Line(TimeText(kMachineStart - kDay + 2), "estado", "desligado"));
    SetClock(kMachineStart);
    OpenRunHistory();
    EXPECT_EQ(RecentNames(kMachineStart), (std::vector<std::string>{"queda", "desligado"}));
}

// While the file cannot be written, at most 5000 lines wait: the newest.
TEST_F(RunHistoryTest, AtMost5000LinesWaitForTheFile) {
    OpenRunHistory();
    sim::LockFile(HistoryFile());
    for (int attempt = 1; attempt <= 5001; ++attempt)
        NoteRunEvent(RunEvent::ReconnectAttempt, std::to_wstring(attempt));
    sim::UnlockFile(HistoryFile());
    NoteRunEvent(RunEvent::ReconnectAttempt, L"5002");
    // After the end of whatever a failed write may have left, the newest 5000.
    const std::vector<std::string> entries = FileEntries();
    ASSERT_EQ(entries.size(), 1u + 5000u);
    EXPECT_EQ(entries[0], "?");
    EXPECT_EQ(entries[1], "tentativa/3");
    EXPECT_EQ(entries.back(), "tentativa/5002");
}

// At most 5000 entries of the day are kept in memory: the newest.
TEST_F(RunHistoryTest, TheDayKeepsAtMostItsNewest5000Entries) {
    std::string lines;
    for (int attempt = 1; attempt <= 5001; ++attempt)
        lines += Line(TimeText(kMachineStart - kHour), "evento", "tentativa", std::to_string(attempt));
    lines += Line(TimeText(kMachineStart - kHour), "estado", "desligado");
    sim::PutFile(HistoryFile(), lines);
    SetClock(kMachineStart);
    OpenRunHistory();
    const std::vector<HistoryEntry> recent = RecentRunHistory(kMachineStart);
    ASSERT_EQ(recent.size(), 5000u);
    EXPECT_EQ(recent.front().detail, L"3");
    EXPECT_EQ(recent.back().name, L"desligado");
}

TEST_F(RunHistoryTest, AFileHeldByAnotherProgramCostsOneLogLineAndNoEntry) {
    NoteRunState(RunState::GameRunning);
    sim::LockFile(HistoryFile());
    OpenRunHistory();  // cannot be read: what it holds stays, nothing is lost
    EXPECT_TRUE(RecentRunHistory(kMachineStart).empty());
    NoteRunState(RunState::Recovering);
    NoteRunEvent(RunEvent::ReconnectAttempt, L"1");
    NoteRunState(RunState::FiveMOpen);
    EXPECT_EQ(LogLinesContaining(kWriteFailure), 1u);
    EXPECT_EQ(LogLinesContaining(L"Win32: 32 (O arquivo j\u00E1 est\u00E1 sendo usado por outro processo.)"), 1u);
    // The panel shows the day all the same.
    EXPECT_EQ(RecentNames(kMachineStart), (std::vector<std::string>{"recuperando", "tentativa", "aberto"}));

    sim::UnlockFile(HistoryFile());
    NoteRunState(RunState::GameRunning);
    EXPECT_EQ(FileEntries(), (std::vector<std::string>{"jogo", "?", "recuperando", "tentativa/1", "aberto", "jogo"}));
    EXPECT_EQ(LogLinesContaining(kWriteFailure), 1u);

    // A later failure is reported again, once.
    sim::LockFile(HistoryFile());
    NoteRunEvent(RunEvent::RestartConfirmed);
    NoteRunState(RunState::Recovering);
    EXPECT_EQ(LogLinesContaining(kWriteFailure), 2u);
}

TEST_F(RunHistoryTest, AFullDiskCostsOneLogLineAndNothingElse) {
    OpenRunHistory();
    NoteRunState(RunState::GameRunning);
    sim::FailCall(sim::Fault::AppendFileBytesPartway);  // half a line, then the disk is full
    NoteRunEvent(RunEvent::RestartConfirmed);
    sim::FailCall(sim::Fault::AppendFileBytes, 1, true);  // then nothing at all
    NoteRunState(RunState::Recovering);
    NoteRunEvent(RunEvent::ReconnectAttempt, L"1");
    EXPECT_EQ(LogLinesContaining(kWriteFailure), 1u);
    EXPECT_EQ(FileLines(L"vrq.log").size(), 1u);
    EXPECT_EQ(FileEntries(), (std::vector<std::string>{"jogo", "?"}));

    sim::StopFailing(sim::Fault::AppendFileBytes);  // room again
    NoteRunState(RunState::FiveMOpen);
    // The half line stays alone; every line after it is whole and in its order.
    EXPECT_EQ(FileEntries(), (std::vector<std::string>{"jogo", "?", "restart", "recuperando", "tentativa/1", "aberto"}));
    EXPECT_EQ(LogLinesContaining(kWriteFailure), 1u);
    EXPECT_EQ(RecentNames(kMachineStart), (std::vector<std::string>{"jogo", "restart", "recuperando", "tentativa", "aberto"}));
}
