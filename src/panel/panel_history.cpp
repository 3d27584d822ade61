/*
 * Cuts the recent run history down to a period and the entries to show, then writes them as JSON
 * with the attempt count and its limit. One time stamp, taken first, serves both steps, so the
 * period ends exactly at the time sent as now. Nothing is kept between calls.
 */
#include "panel/panel_history.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/run_history.h"
#include "monitor/monitor_session.h"
#include "monitor/reconnect_attempt.h"
#include "panel/json_string.h"

namespace {

constexpr std::int64_t kPeriodSeconds = 86400;

struct ShownPeriod {
    std::int64_t from = 0;
    std::vector<HistoryEntry> entries;
};

ShownPeriod ChoosePeriod(const std::vector<HistoryEntry>& recent, std::int64_t now) {
    ShownPeriod shown;
    shown.from = now;
    std::size_t first = 0;
    // Time with monitoring off before the day's first run is nothing to show.
    while (first < recent.size() && !recent[first].isEvent && recent[first].name == HistoryName(RunState::MonitoringOff))
        ++first;
    // Nothing but monitoring-off states, or no entries: from stays at now, which gives a period of
    // 0.
    if (first == recent.size()) return shown;
    if (recent.size() - first <= kShownHistoryEntries) {
        // A first entry two hours old gives 7200 seconds; one older than a day is still sent, with
        // the period held at 86400.
        shown.from = std::max(now - kPeriodSeconds, recent[first].instant);
        shown.entries.assign(recent.begin() + static_cast<std::ptrdiff_t>(first), recent.end());
        return shown;
    }
    // Only the newest fit: the period begins with them, in the state then in force.
    const std::size_t newest = recent.size() - (kShownHistoryEntries - 1);
    shown.from = recent[newest].instant;
    // With 200 entries and first at 0, newest is 81: entries 81 to 199 make 119, and the nearest
    // state before them, if there is one, makes 120.
    for (std::size_t i = newest; i-- > first;) {
        if (recent[i].isEvent) continue;
        shown.entries.push_back(recent[i]);
        break;
    }
    shown.entries.insert(shown.entries.end(), recent.begin() + static_cast<std::ptrdiff_t>(newest), recent.end());
    return shown;
}

std::wstring EntryJson(const HistoryEntry& entry) {
    return L"[" + EscapeJsonString(entry.time) + L"," + (entry.isEvent ? L"\"evento\"," : L"\"estado\",") +
           EscapeJsonString(entry.name) + L"," + EscapeJsonString(entry.detail) + L"]";
}

}  // namespace

std::wstring PanelHistoryJson() {
    const HistoryStamp now = HistoryStampNow();
    const ShownPeriod shown = ChoosePeriod(RecentRunHistory(now.instant), now.instant);
    // An entry stamped later than now would make the difference negative, hence the floor of 0.
    std::wstring json = L"{\"now\":" + EscapeJsonString(now.time) +
                        L",\"period\":" + std::to_wstring(std::max<std::int64_t>(0, now.instant - shown.from)) +
                        L",\"entries\":[";
    for (std::size_t i = 0; i < shown.entries.size(); ++i)
        json += (i == 0 ? L"" : L",") + EntryJson(shown.entries[i]);
    return json + L"],\"attempts\":" + std::to_wstring(monitorSession.attemptCount) + L",\"limit\":" +
           std::to_wstring(kAttemptLimit) + L"}";
}
