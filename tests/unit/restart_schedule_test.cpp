/*
 * Drives the restart schedule check against a simulated clock and judges it by how many times the
 * restart line reaches the log. The fixture starts FiveM and monitoring with 04:00 in the first
 * box; a test then moves the clock, calls CheckRestartSchedule and compares counts. The state
 * carried between calls is monitorSession.lastRestartMinute, which lets a check that runs every
 * second log a matching minute once.
 */
#include "monitor/restart_schedule.h"

#include "engine_fixture.h"
#include "monitor/monitor_session.h"

namespace {

constexpr const wchar_t* kRestartLine =
    L"Horario de restart atingido. Aguardando encerramento natural do FiveM; nao sera forcado o fechamento.";

os::CivilTime At(int hour, int minute, int second, int day = 10) { return {2025, 6, day, hour, minute, second, 0}; }

}  // namespace

class RestartScheduleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Launcher();
        StartMonitoring(false);
        sim::ControlState(Restart1Edit).text = L"04:00";
    }

    // Runs the check once per second over a span of the local clock.
    static void RunLocalSeconds(os::CivilTime from, int seconds) {
        // The end is exclusive: 60 seconds from 03:59:00 stop at 03:59:59. Seconds carry into
        // minutes and minutes into hours, but hours do not carry into the day, so a span must end
        // before midnight.
        for (int i = 0; i < seconds; ++i) {
            os::CivilTime t = from;
            t.second += i;
            t.minute += t.second / 60;
            t.second %= 60;
            t.hour += t.minute / 60;
            t.minute %= 60;
            sim::SetLocalTime(t);
            CheckRestartSchedule();
        }
    }
};

TEST_F(RestartScheduleTest, ARestartMinuteIsLoggedOnceAndItsNeighboursNever) {
    RunLocalSeconds(At(3, 59, 0), 60);
    EXPECT_EQ(Count(kRestartLine), 0u);
    RunLocalSeconds(At(4, 0, 0), 60);
    EXPECT_EQ(Count(kRestartLine), 1u);
    RunLocalSeconds(At(4, 1, 0), 60);
    EXPECT_EQ(Count(kRestartLine), 1u);
    // Same hour and minute, so this counts again only because the remembered minute includes the
    // date.
    RunLocalSeconds(At(4, 0, 0, 11), 10);  // the next day
    EXPECT_EQ(Count(kRestartLine), 2u);
}

// Two restart times next to each other, in one hour or across midnight, are two restarts.
TEST_F(RestartScheduleTest, NeighbouringRestartTimesAreEachLogged) {
    struct Case {
        const wchar_t* first;
        const wchar_t* second;
        os::CivilTime firstAt;
        os::CivilTime secondAt;
    };
    // In the second pair both times have minute 30 and fall on different days, so remembering the
    // minute within the hour alone would lose the second restart.
    const Case cases[] = {
        {L"10:59", L"11:00", At(10, 59, 0), At(11, 0, 0)},
        {L"23:30", L"00:30", At(23, 30, 0), At(0, 30, 0, 11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.first));
        // Starts the log count over, so that each pair can expect exactly 2.
        SetUp();
        sim::ControlState(Restart1Edit).text = c.first;
        sim::ControlState(Restart2Edit).text = c.second;
        RunLocalSeconds(c.firstAt, 5);
        RunLocalSeconds(c.secondAt, 5);
        EXPECT_EQ(Count(kRestartLine), 2u);
    }
}

TEST_F(RestartScheduleTest, TheBoxesAreTrimmedMatchedAsTextAndOneMatchIsEnough) {
    struct Case {
        const wchar_t* first;
        const wchar_t* second;
        os::CivilTime at;
        bool logged;
    };
    // 8:05 fails because the clock's text is zero-padded, 08:05; two empty boxes must not pass for
    // midnight.
    const Case cases[] = {
        {L" 04:00 ", L"", At(4, 0, 30), true}, {L"", L"23:30", At(23, 30, 0), true},
        {L"8:05", L"", At(8, 5, 0), false},    {L"08:05", L"08:05", At(8, 5, 0), true},
        {L"", L"", At(0, 0, 0), false},
    };
    for (const Case& c : cases) {
        // Forgets the previous case's minute, while the log carries on, hence the difference from
        // the earlier count. The second call in the same minute must add nothing.
        monitorSession.lastRestartMinute = -1;
        const std::size_t before = Count(kRestartLine);
        sim::ControlState(Restart1Edit).text = c.first;
        sim::ControlState(Restart2Edit).text = c.second;
        sim::SetLocalTime(c.at);
        CheckRestartSchedule();
        CheckRestartSchedule();
        EXPECT_EQ(Count(kRestartLine) - before, c.logged ? 1u : 0u) << ToUtf8(c.first) << "|" << ToUtf8(c.second);
    }
}

TEST_F(RestartScheduleTest, NothingIsLoggedWhenTheServerDoesNotRestartOrFiveMIsClosed) {
    sim::ControlState(NoRestartBox).checked = true;
    RunLocalSeconds(At(4, 0, 0), 10);
    EXPECT_EQ(Count(kRestartLine), 0u);
    sim::ControlState(NoRestartBox).checked = false;
    sim::RemoveProcessesNamed(L"FiveM.exe");
    // Still the minute of 04:00. A check held back by the box or by the closed game must not mark
    // the minute as logged, or the last count would stay 0.
    RunLocalSeconds(At(4, 0, 10), 20);
    EXPECT_EQ(Count(kRestartLine), 0u);
    Launcher();  // FiveM starting within the minute still gets the line
    RunLocalSeconds(At(4, 0, 40), 20);
    EXPECT_EQ(Count(kRestartLine), 1u);
}

TEST_F(RestartScheduleTest, RestartingMonitoringWithinTheMinuteDoesNotRepeatTheLine) {
    RunLocalSeconds(At(4, 0, 0), 5);
    // The remembered minute has to outlive the stop and the new start, since 04:00:05 to 04:00:34
    // still matches the box.
    ToggleMonitoring();
    StartMonitoring(false);
    RunLocalSeconds(At(4, 0, 5), 30);
    EXPECT_EQ(Count(kRestartLine), 1u);
}

TEST_F(RestartScheduleTest, BrasiliaTimeComesFromTheNamedZoneAndAMissingZoneSkipsSilently) {
    sim::ControlState(BrasiliaBox).checked = true;
    sim::SetLocalTime(At(4, 0, 0));  // the local clock says 04:00, but that is not Brasilia's
    sim::SetUtcTime(At(4, 0, 0));
    CheckRestartSchedule();
    EXPECT_EQ(Count(kRestartLine), 0u);  // no zone listed
    sim::AddTimeZone(L"E. South America Standard Time", -180);
    CheckRestartSchedule();
    EXPECT_EQ(Count(kRestartLine), 0u);  // 01:00 in Brasilia
    // 07:00 UTC less 180 minutes is 04:00, the time SetUp put in the box. The minute remembered is
    // then the one in Brasilia, not the UTC one.
    sim::SetUtcTime(At(7, 0, 20));
    CheckRestartSchedule();
    EXPECT_EQ(Count(kRestartLine), 1u);
    EXPECT_EQ(monitorSession.lastRestartMinute, CalendarMinute(At(4, 0, 0)));
}

TEST(CalendarMinute, TellsEveryMinuteOfTheCalendarApart) {
    const os::CivilTime base{2025, 12, 31, 23, 59, 0, 0};
    EXPECT_EQ(CalendarMinute(base), CalendarMinute({2025, 12, 31, 23, 59, 59, 999}));
    EXPECT_NE(CalendarMinute(base), CalendarMinute({2026, 1, 1, 0, 0, 0, 0}));
    // Day 0 is no real date, but it catches a formula that gives a month only 31 days: 1*31+31 and
    // 2*31+0 are both 62.
    EXPECT_NE(CalendarMinute({2025, 1, 31, 0, 0, 0, 0}), CalendarMinute({2025, 2, 0, 0, 0, 0, 0}));
    EXPECT_LT(CalendarMinute(base), CalendarMinute({2026, 1, 1, 0, 0, 0, 0}));
}
