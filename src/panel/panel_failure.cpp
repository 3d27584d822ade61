/*
 * Passes a failure to the main window as a message; a shared flag tells whether a warning is still
 * due.
 */
#include "panel/panel_failure.h"

#include <string>

#include "base/one_box.h"
#include "os/controls.h"
#include "panel/panel_address.h"

namespace {

bool failureReported = false;

}  // namespace

void ReportPanelFailure(std::uint32_t failure) {
    if (os::PostToMainWindow(kPanelFailureMessage, failure)) failureReported = true;
}

void ReceivePanelFailure(std::uintptr_t failure) {
    if (!failureReported) return;
    if (IsBoxOpen()) {
        PostWhenNoBoxIsOpen(kPanelFailureMessage, failure);
        return;
    }
    // Cleared before the box opens, so that a failure reported while it is shown keeps its own
    // warning.
    failureReported = false;
    ShowOnlyBox(
        L"N\u00E3o foi poss\u00EDvel abrir o painel. Confira o WebView2 Runtime e se a API desta "
        L"vers\u00E3o est\u00E1 rodando na porta " +
            std::to_wstring(ReadApiPort()) + L".",
        L"VRQ", os::BoxStyle::WarningOk);
}
