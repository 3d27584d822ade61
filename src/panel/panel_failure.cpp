#include "panel/panel_failure.h"

#include <string>

#include "os/dialogs.h"
#include "panel/panel_address.h"

void ShowPanelFailure() {
    os::ShowMessageBox(
        L"N\u00E3o foi poss\u00EDvel abrir o painel. Confira o WebView2 Runtime e se a API desta "
        L"vers\u00E3o est\u00E1 rodando na porta " +
            std::to_wstring(ReadApiPort()) + L".",
        L"VRQ", os::BoxStyle::WarningOk);
}
