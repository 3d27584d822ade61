/*
 * Builds the panel's state message as JSON text and posts it. PushPanelState reads the shared
 * monitorSession, the log box and, on request, the form's controls; free text goes through
 * EscapeJsonString so that a quote or line break in it cannot end a JSON string early. Sending
 * consumes the session's notice, so the next message carries an empty one unless a new notice was
 * set.
 */
#include "panel/panel_state.h"

#include <cstddef>
#include <cstdint>

#include "base/control_ids.h"
#include "base/settings.h"
#include "monitor/city_wait.h"
#include "monitor/monitor_session.h"
#include "monitor/process_inspection.h"
#include "os/clock.h"
#include "os/controls.h"
#include "panel/panel_bridge.h"

namespace {

// The page shows only the recent part of the log; a long run's box is far larger.
constexpr std::size_t kLogTailUnits = 12000;

const wchar_t* JsonBool(bool value) { return value ? L"true" : L"false"; }

std::uint64_t SecondsSincePanelStart(const MonitorSession& s) {
    if (!s.monitoringActive) return 0;
    // Milliseconds to whole seconds, rounded down: 2999 ms gives 2.
    return (os::TickCount64() - s.panelStartTick) / 1000;
}

std::wstring LogTail() {
    const std::wstring log = os::ReadControlText(LogBox);
    // The cut counts characters, not lines, so the first line shown may be a partial one: of 12500
    // units the first 500 go.
    return log.size() > kLogTailUnits ? log.substr(log.size() - kLogTailUnits) : log;
}

// The form as the page shows it, in the settings table's order; the webhook
// stays out of the page.
std::wstring ConfigObject() {
    std::wstring json = L",\"config\":{";
    // The separator also opens the key's quote; from the second key on it brings the comma, as in
    // {"a":"x","b":true}. Keys are written unescaped, so they must hold no quote or backslash.
    const wchar_t* separator = L"\"";
    for (const Setting& setting : kSettings) {
        if (setting.panelKey == nullptr) continue;
        json += separator + std::wstring(setting.panelKey) + L"\":";
        separator = L",\"";
        if (setting.kind == SettingKind::Check) {
            json += JsonBool(os::IsControlChecked(setting.control));
        } else {
            json += EscapeJsonString(os::ReadControlText(setting.control));
        }
    }
    return json + L"}";
}

}  // namespace

std::wstring EscapeJsonString(const std::wstring& text) {
    std::wstring out = L"\"";
    out.reserve(text.size() + 2);
    for (wchar_t c : text) {
        switch (c) {
            case L'\t': out += L"\\t"; break;
            case L'\n': out += L"\\n"; break;
            case L'\r': out += L"\\r"; break;
            case L'"': out += L"\\\""; break;
            case L'\\': out += L"\\\\"; break;
            default:
                // JSON forbids raw control characters in a string; those without a case above are
                // dropped.
                if (static_cast<std::uint32_t>(c) >= 32) out += c;
                break;
        }
    }
    return out + L"\"";
}

void PushPanelState(bool includeConfig) {
    MonitorSession& s = monitorSession;
    if (!s.panelShown) return;
    std::wstring json = std::wstring(L"{\"monitoring\":") + JsonBool(s.monitoringActive) + L",\"suspended\":" +
                        JsonBool(s.reconnectSuspended) + L",\"fivem\":" + JsonBool(IsAnyFiveMProcessRunning()) +
                        L",\"waitingCity\":" + JsonBool(IsWaitingForCity()) + L",\"seconds\":" +
                        std::to_wstring(SecondsSincePanelStart(s)) + L",\"notice\":" + EscapeJsonString(s.panelNotice);
    // Sent once: cleared as soon as a message carries it, delivered or not.
    s.panelNotice.clear();
    json += L",\"logs\":" + EscapeJsonString(LogTail());
    // The object starts with its own comma, so it must follow another member.
    if (includeConfig) json += ConfigObject();
    PostPanelJson(json + L"}");
}
