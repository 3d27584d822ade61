// The web panel's commands: a command word on the first line, then for "start"
// and "save" the form: the panel's text fields, the options line and the
// webhook line. Every command ends in the same operations as the main window's
// buttons, called as their clicks call them, and every message is answered
// with a state message.
#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/config_store.h"
#include "base/control_ids.h"
#include "base/server_address.h"
#include "monitor/monitor_session.h"
#include "notify/discord_webhook.h"
#include "os/clock.h"
#include "os/controls.h"
#include "panel/panel_bridge.h"
#include "panel/panel_options.h"
#include "panel/panel_state.h"

namespace {

constexpr wchar_t kFormNotice[] = L"Confira o endere\u00E7o da cidade, os hor\u00E1rios e o webhook.";
// The command word, the text fields, the options and the webhook.
constexpr std::size_t kMessageLines = 1 + std::size(kPanelTextFields) + 2;

std::function<void(int)> runButton;

void RunButton(int buttonId) {
    if (runButton) runButton(buttonId);
}

// Commands that only reach their button.
struct ButtonCommand {
    const wchar_t* word;
    ControlId button;
};
constexpr ButtonCommand kButtonCommands[] = {
    {L"test", SelfTestButton},
    {L"update", UpdateButton},
    {L"clear", ClearButton},
};

struct PanelForm {
    std::vector<std::wstring> fields;  // one per kPanelTextFields entry
    std::wstring options;
    std::wstring webhook;
};

// Split at LF only: a CR stays part of its line, so "stop\r" is no command.
// Missing lines read as empty.
std::vector<std::wstring> SplitMessageLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L'\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    if (lines.size() < kMessageLines) lines.resize(kMessageLines);
    return lines;
}

PanelForm ReadForm(const std::vector<std::wstring>& lines) {
    const auto fieldsEnd = lines.begin() + 1 + std::size(kPanelTextFields);
    return {{lines.begin() + 1, fieldsEnd}, fieldsEnd[0], fieldsEnd[1]};
}

bool IsAcceptedServer(const std::wstring& line, bool saving) {
    return IsValidServerAddress(NormaliseServerAddress(line)) || (saving && line.empty());
}

bool IsValidOptions(const std::wstring& options) {
    if (options.size() != std::size(kPanelOptionBoxes)) return false;
    for (wchar_t c : options)
        if (c != L'0' && c != L'1') return false;
    return true;
}

// Empty keeps the current webhook and "-" clears it; anything else must start
// with the accepted prefix, exactly.
bool IsValidWebhookLine(const std::wstring& line) {
    return line.empty() || line == L"-" || line.rfind(WebhookUrlPrefix(), 0) == 0;
}

bool IsValidField(const Setting& setting, const std::wstring& line, bool saving) {
    return setting.kind == SettingKind::Address ? IsAcceptedServer(line, saving) : IsValidRestartTime(line);
}

bool IsValidForm(const PanelForm& form, bool saving) {
    for (std::size_t i = 0; i < std::size(kPanelTextFields); ++i)
        if (!IsValidField(kPanelTextFields[i], form.fields[i], saving)) return false;
    return IsValidOptions(form.options) && IsValidWebhookLine(form.webhook);
}

// The server line goes in as typed; the operations that use it normalise it.
// Setting a check state raises no click, so no box handler runs.
void ApplyForm(const PanelForm& form) {
    for (std::size_t i = 0; i < std::size(kPanelTextFields); ++i)
        os::SetControlText(kPanelTextFields[i].control, form.fields[i]);
    if (form.webhook == L"-") {
        os::SetControlText(WebhookEdit, L"");
    } else if (!form.webhook.empty()) {
        os::SetControlText(WebhookEdit, form.webhook);
    }
    for (std::size_t i = 0; i < std::size(kPanelOptionBoxes); ++i)
        os::SetControlChecked(kPanelOptionBoxes[i], form.options[i] == L'1');
}

void RunFormCommand(const std::vector<std::wstring>& lines, bool starting) {
    MonitorSession& s = monitorSession;
    if (s.monitoringActive) return;
    const PanelForm form = ReadForm(lines);
    if (!IsValidForm(form, !starting)) {
        s.panelNotice = kFormNotice;
        return;
    }
    ApplyForm(form);
    if (starting) {
        s.panelStartTick = os::TickCount64();
        RunButton(StartStopButton);
    } else {
        RunButton(SaveButton);
    }
}

// One way only: nothing brings the native controls back during the run.
void SwitchToPanel(os::WindowHandle window) {
    if (monitorSession.panelShown) return;
    os::HideLaidOutControls(window);
    monitorSession.panelShown = true;
    // The background is painted again, now without the logo.
    os::RepaintWindow(window);
}

}  // namespace

void SetPanelButtonRunner(std::function<void(int buttonId)> run) { runButton = std::move(run); }

void HandlePanelCommand(os::WindowHandle window, const std::wstring& text) {
    const std::vector<std::wstring> lines = SplitMessageLines(text);
    const std::wstring& word = lines[0];
    if (word == L"ready") {
        SwitchToPanel(window);
        PushPanelState(true);
        return;
    }
    if (word == L"stop") {
        if (monitorSession.monitoringActive) RunButton(StartStopButton);
    } else if (word == L"start" || word == L"save") {
        RunFormCommand(lines, word == L"start");
    } else {
        for (const ButtonCommand& command : kButtonCommands)
            if (word == command.word) RunButton(command.button);
    }
    PushPanelState(false);
}
