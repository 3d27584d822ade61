#include "app/window_commands.h"

#include "base/activity_log.h"
#include "base/config_store.h"
#include "base/control_ids.h"
#include "base/run_history.h"
#include "base/server_address.h"
#include "detect/catalogue_self_test.h"
#include "detect/crash_rules.h"
#include "detect/phrase_book.h"
#include "monitor/monitor_session.h"
#include "monitor/monitoring_toggle.h"
#include "notify/update_check.h"
#include "os/controls.h"

namespace {

bool logsExpanded = true;

}  // namespace

void PrepareControlsAndLog() {
    logsExpanded = true;
    LoadConfiguration();
    // Automatic reconnection is a choice the player makes again in every run.
    os::SetControlChecked(AutoReconnectBox, false);
    os::EnableControl(AutoReconnectBox, true);
    LoadCrashRules();
    OpenRunHistory();
    // The line names the usual folder whatever DataDir is.
    LogActivity(L"Catalogo: " + std::to_wstring(crashRules.size()) +
                L" regras carregadas de %APPDATA%\\VRQ\\crashes.tsv.");
    LogActivity(PhraseBookLoadLine(LoadPhraseBook()));
    LogActivity(L"VRQ pronto. Preencha os campos para iniciar.");
    LogActivity(L"Versao 2.7.0: recuperacao opcional e limitada.");
}

void RunCommand(int controlId, bool editLostFocus) {
    switch (controlId) {
        case SaveButton: SaveConfiguration(); break;
        case StartStopButton: ToggleMonitoring(); break;
        case ServerEdit:
            if (editLostFocus) ReadServerAddress();
            break;
        case AutoReconnectBox:
            if (!os::IsControlChecked(AutoReconnectBox)) CancelReconnectWaits();
            break;
        case UpdateButton: StartUpdateCheck(); break;
        case SelfTestButton: RunCatalogueSelfTest(); break;
        case CollapseButton: ToggleLogBox(); break;
        case ClearButton: ClearActivityLog(); break;
        default: break;
    }
}

void ToggleLogBox() {
    logsExpanded = !logsExpanded;
    os::ShowControl(LogBox, logsExpanded);
    os::SetControlText(CollapseButton, logsExpanded ? L"RECOLHER" : L"EXPANDIR");
}
