/*
 * Compares the chosen clock, local or Brasilia, with the two restart times typed by the player and
 * logs a match while FiveM runs. lastRestartMinute keeps repeated calls within a matched minute
 * from logging again.
 */
#include "monitor/restart_schedule.h"

#include <cwchar>
#include <string_view>

#include "base/activity_log.h"
#include "base/control_ids.h"
#include "base/text.h"
#include "monitor/monitor_session.h"
#include "monitor/process_inspection.h"
#include "os/controls.h"

namespace {

constexpr wchar_t kBrasiliaZone[] = L"E. South America Standard Time";

// The comparison is by exact text after trimming: \"08:00\" matches at eight, \"8:00\" does not,
// and an empty box matches nothing.
bool Matches(int box, std::wstring_view timeText) {
    const std::wstring value = TrimText(os::ReadControlText(box));
    return !value.empty() && value == timeText;
}

}  // namespace

std::int64_t CalendarMinute(const os::CivilTime& t) {
    // Factors 13 and 32 exceed the highest month and day, so numbers stay distinct and in order.
    // They do not measure time: 31 January 23:59 and 1 February 00:00 differ by 1441.
    return ((((static_cast<std::int64_t>(t.year) * 13 + t.month) * 32 + t.day) * 24 + t.hour) * 60) + t.minute;
}

void CheckRestartSchedule() {
    MonitorSession& s = monitorSession;
    if (!s.monitoringActive || os::IsControlChecked(NoRestartBox)) return;
    if (!IsFiveMRunning()) return;
    os::CivilTime clock = os::LocalTime();
    if (os::IsControlChecked(BrasiliaBox)) {
        // A missing zone or a failed conversion skips this tick silently.
        const auto brasilia = os::ToNamedTimeZone(os::UtcTime(), kBrasiliaZone);
        if (!brasilia) return;
        clock = *brasilia;
    }
    const std::int64_t minute = CalendarMinute(clock);
    if (minute == s.lastRestartMinute) return;
    wchar_t timeText[6];
    std::swprintf(timeText, 6, L"%02d:%02d", clock.hour, clock.minute);
    if (!Matches(Restart1Edit, timeText) && !Matches(Restart2Edit, timeText)) return;
    s.lastRestartMinute = minute;
    LogActivity(
        L"Horario de restart atingido. Aguardando encerramento natural do FiveM; nao sera forcado o fechamento.");
}
