// The history in the panel's state message: the period shown, its entries and
// the run's attempts, as the page receives them, and the bound on their size.
#include "panel/panel_history.h"

#include <chrono>
#include <string>

#include "base/run_history.h"
#include "os/clock.h"
#include "panel/panel_state.h"
#include "sim_fixture.h"

namespace {

constexpr std::int64_t kHour = 3600;
// 2025-03-07 12:05:03 UTC, 09:05:03 in the machine's zone (-03:00).
constexpr std::int64_t kNow = 1741349103;

// Moves the UTC and the local clock together, the local one three hours behind, which is the
// -03:00 in the expected stamps. Moving one alone would change the zone as well as the time.
void SetClock(std::int64_t utcSeconds) {
    using namespace std::chrono;
    const auto civil = [](std::int64_t seconds) {
        const sys_seconds instant{std::chrono::seconds{seconds}};
        // The whole days come off first and the rest is the time of day: for kNow, 20154 days are
        // 1741305600 s, which leaves 43503 s, or 12:05:03.
        const sys_days day = floor<days>(instant);
        const year_month_day date{day};
        const hh_mm_ss<std::chrono::seconds> time{instant - day};
        return os::CivilTime{static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                             static_cast<int>(static_cast<unsigned>(date.day())),
                             static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                             static_cast<int>(time.seconds().count()), 0};
    };
    sim::SetUtcTime(civil(utcSeconds));
    sim::SetLocalTime(civil(utcSeconds - 3 * kHour));
}

}  // namespace

class PanelHistoryTest : public SimTest {};

TEST_F(PanelHistoryTest, TheStateMessageCarriesTheLastDayAfterTheLog) {
    // Stamps follow from 09:05:03 on the 7th: 26 hours back is 07:05:03 on the 6th. This first
    // state is replaced before the day shown begins, so it must not appear.
    SetClock(kNow - 30 * kHour);
    NoteRunState(RunState::GameRunning);
    SetClock(kNow - 26 * kHour);
    NoteRunEvent(RunEvent::RestartConfirmed);  // more than a day ago
    // Set before the day begins and still in force when it does, so it opens the entries under its
    // own stamp, older than the period; the event of the same second is dropped.
    NoteRunState(RunState::Recovering);
    SetClock(kNow - 20 * kHour);
    NoteRunState(RunState::GameRunning);
    SetClock(kNow - 2 * kHour);
    // The quotes and the backslash must come out escaped, while the accented letter goes out as it
    // is.
    NoteRunEvent(RunEvent::CrashFamily, L"Falha \"gr\u00E1fica\" C:\\GTA");
    NoteRunState(RunState::Suspended, L"punicao");
    SetClock(kNow);
    monitorSession.panelShown = true;
    monitorSession.monitoringActive = true;
    monitorSession.reconnectSuspended = true;
    monitorSession.attemptCount = 2;
    monitorSession.panelStartTick = os::TickCount64();
    PushPanelState(false);

    ASSERT_EQ(sim::PanelMessages().size(), 1u);
    EXPECT_EQ(sim::PanelMessages()[0],
              L"{\"monitoring\":true,\"suspended\":true,\"fivem\":false,\"waitingCity\":false,\"seconds\":0,"
              L"\"notice\":\"\",\"logs\":\"\","
              L"\"history\":{\"now\":\"2025-03-07T09:05:03-03:00\",\"period\":86400,\"entries\":["
              L"[\"2025-03-06T07:05:03-03:00\",\"estado\",\"recuperando\",\"\"],"
              L"[\"2025-03-06T13:05:03-03:00\",\"estado\",\"jogo\",\"\"],"
              L"[\"2025-03-07T07:05:03-03:00\",\"evento\",\"falha\",\"Falha \\\"gr\u00E1fica\\\" C:\\\\GTA\"],"
              L"[\"2025-03-07T07:05:03-03:00\",\"estado\",\"suspenso\",\"punicao\"]],"
              L"\"attempts\":2,\"limit\":3}}");
}

TEST_F(PanelHistoryTest, ThePeriodBeginsWithTheDaysFirstMonitoring) {
    struct Case {
        const char* name;
        std::int64_t offAt;  // hours before now; 0: never noted
        std::int64_t onAt;
        std::wstring expected;
    };
    // An off state is not listed, even when it was in force as the day began. On for 5 hours gives
    // 5 * 3600 = 18000 s; on for 30 gives the cap of 86400, though the entry keeps its stamp of 30
    // hours ago.
    const Case cases[] = {
        {"nothing noted yet", 0, 0, L"{\"now\":\"2025-03-07T09:05:03-03:00\",\"period\":0,\"entries\":[]"},
        {"off for days, on for five hours", 50, 5,
         L"{\"now\":\"2025-03-07T09:05:03-03:00\",\"period\":18000,\"entries\":["
         L"[\"2025-03-07T04:05:03-03:00\",\"estado\",\"jogo\",\"\"]]"},
        {"on since the day before", 50, 30,
         L"{\"now\":\"2025-03-07T09:05:03-03:00\",\"period\":86400,\"entries\":["
         L"[\"2025-03-06T03:05:03-03:00\",\"estado\",\"jogo\",\"\"]]"},
        {"off for the whole day", 30, 0, L"{\"now\":\"2025-03-07T09:05:03-03:00\",\"period\":0,\"entries\":[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProgram();
        if (c.offAt != 0) {
            SetClock(kNow - c.offAt * kHour - 1);
            NoteRunState(RunState::GameRunning);
            SetClock(kNow - c.offAt * kHour);
            NoteRunState(RunState::MonitoringOff);
        }
        if (c.onAt != 0) {
            SetClock(kNow - c.onAt * kHour);
            NoteRunState(RunState::GameRunning);
        }
        SetClock(kNow);
        EXPECT_EQ(PanelHistoryJson(), c.expected + L",\"attempts\":0,\"limit\":3}");
    }
}

// A day of a state that kept changing, with the longest details that escape to
// twice their length: the newest entries only, and a message of bounded size.
TEST_F(PanelHistoryTest, AtMostTheNewest120EntriesGoOut) {
    const std::wstring detail(kHistoryDetailLength, L'"');
    SetClock(kNow - 20 * kHour);
    NoteRunState(RunState::Suspended, detail);
    // One event a second from 23:05:03 on the 6th, so a stamp tells the index: 23:19:44 is i = 881
    // and 23:21:42 is i = 999.
    for (int i = 0; i < 1000; ++i) {
        SetClock(kNow - 10 * kHour + i);
        NoteRunEvent(RunEvent::CrashFamily, detail);
    }
    SetClock(kNow);
    const std::wstring json = PanelHistoryJson();
    // Each entry at most: 25 + 8 + 11 + 2 * 48 units and their quotes, brackets and commas.
    constexpr std::size_t kLargestEntry = 27 + 9 + 14 + 2 * kHistoryDetailLength + 2 + 4;
    EXPECT_LE(json.size(), 100 + kShownHistoryEntries * kLargestEntry);
    // With 48-unit details the largest entry is 152 units, so the bound above is 100 + 120 * 152 =
    // 18340. The fixed figure also catches a growth of the constants themselves.
    EXPECT_LE(json.size(), 20000u);
    std::size_t entries = 0;
    // Entries are counted by their opening bracket and stamp; the stamp of "now" follows a colon
    // and is not counted.
    for (std::size_t at = json.find(L"[\"2025"); at != std::wstring::npos; at = json.find(L"[\"2025", at + 1))
        ++entries;
    // The state takes one of the 120 places and leaves 119 for events, i = 881 to 999. The period
    // then shrinks to 36000 - 881 = 35119 s, the age of the oldest event shown.
    EXPECT_EQ(entries, kShownHistoryEntries);
    // The state in force when the first of the newest happened, then they.
    EXPECT_NE(json.find(L"\"entries\":[[\"2025-03-06T13:05:03-03:00\",\"estado\",\"suspenso\","), std::wstring::npos);
    // 2025-03-06T23:05:03 plus 881 s: the 882nd of the thousand events.
    EXPECT_NE(json.find(L"\"period\":" + std::to_wstring(10 * kHour - 881) + L",\"entries\":"), std::wstring::npos);
    EXPECT_NE(json.find(L"],[\"2025-03-06T23:19:44-03:00\",\"evento\",\"falha\","), std::wstring::npos);
    EXPECT_NE(json.find(L"[\"2025-03-06T23:21:42-03:00\",\"evento\",\"falha\","), std::wstring::npos);  // the last
}
