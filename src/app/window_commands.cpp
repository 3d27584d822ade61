/*
 * Routes control notifications to commands through one table, and fills the controls and writes
 * the first log lines at start-up. RunControlCommand looks up a control id together with its
 * notification code; RunButtonCommand enters the same table with the click code, so both ways in
 * run the same function. The only state kept here is logsExpanded, which PrepareControlsAndLog
 * resets and ToggleLogBox flips.
 */
#include "app/window_commands.h"

#include "base/activity_log.h"
#include "base/config_store.h"
#include "base/control_ids.h"
#include "base/server_address.h"
#include "detect/catalogue_self_test.h"
#include "detect/crash_rules.h"
#include "detect/phrase_book.h"
#include "monitor/monitor_session.h"
#include "monitor/monitoring_toggle.h"
#include "monitor/reconnect_waits.h"
#include "notify/update_check.h"
#include "os/controls.h"
#include "vrq_version.h"

namespace {

bool logsExpanded = true;

void EndWaitsWhenUnchecked() {
    if (!os::IsControlChecked(AutoReconnectBox)) CancelReconnectWaits();
}

// ReadServerAddress puts the normal form back into the box; its value is not needed here.
void NormaliseServerBox() { ReadServerAddress(); }

struct ControlCommand {
    int controlId;
    unsigned notification;
    void (*run)();
};
// Id and code must both match: ServerEdit with 0x0200 normalises the address, ServerEdit with 0
// runs nothing. A control appears in one row only, so one notification runs at most one command.
constexpr ControlCommand kControlCommands[] = {
    {SaveButton, kButtonClicked, SaveConfiguration},  {StartStopButton, kButtonClicked, ToggleMonitoring},
    {ServerEdit, kEditLostFocus, NormaliseServerBox}, {AutoReconnectBox, kButtonClicked, EndWaitsWhenUnchecked},
    {UpdateButton, kButtonClicked, StartUpdateCheck}, {SelfTestButton, kButtonClicked, RunCatalogueSelfTest},
    {CollapseButton, kButtonClicked, ToggleLogBox},   {ClearButton, kButtonClicked, ClearActivityLog},
};

}  // namespace

void PrepareControlsAndLog() {
    logsExpanded = true;
    // Must come before the unchecking below: loading can set check boxes from the file, and a
    // saved "1" would otherwise win.
    LoadConfiguration();
    // Automatic reconnection is a choice the player makes again in every run.
    os::SetControlChecked(AutoReconnectBox, false);
    os::EnableControl(AutoReconnectBox, true);
    // Fills crashRules, whose size the next log line reports.
    LoadCrashRules();
    // The line names the usual folder whatever DataDir is.
    LogActivity(L"Catalogo: " + std::to_wstring(crashRules.size()) +
                L" regras carregadas de %APPDATA%\\VRQ\\crashes.tsv.");
    LogActivity(PhraseBookLoadLine(LoadPhraseBook()));
    LogActivity(L"VRQ pronto. Preencha os campos para iniciar.");
    LogActivity(L"Versao " VRQ_VERSION_WIDE_TEXT L": recuperacao opcional e limitada.");
}

void RunControlCommand(int controlId, unsigned notification, bool fromThatControl) {
    if (!fromThatControl) return;
    for (const ControlCommand& command : kControlCommands)
        if (command.controlId == controlId && command.notification == notification) command.run();
}

void RunButtonCommand(int buttonId) { RunControlCommand(buttonId, kButtonClicked, true); }

void ToggleLogBox() {
    logsExpanded = !logsExpanded;
    os::ShowControl(LogBox, logsExpanded);
    // The label names what the next click does, so it reads RECOLHER while the log is shown.
    os::SetControlText(CollapseButton, logsExpanded ? L"RECOLHER" : L"EXPANDIR");
}
