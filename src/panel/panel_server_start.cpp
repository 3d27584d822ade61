/*
 * Makes sure something serves the panel's port before the panel needs it. It probes the port
 * first, so a running server is reused, and only then looks for the helper beside the executable
 * and starts it with its output in the data folder. A started or refused helper is logged.
 */
#include "panel/panel_server_start.h"

#include <string>

#include "base/activity_log.h"
#include "base/data_dir.h"
#include "os/environment.h"
#include "os/helper_process.h"
#include "os/network.h"
#include "os/shell.h"

PanelServerStart EnsurePanelServer(std::uint16_t port) {
    if (os::LoopbackPortAnswers(port, kPanelPortCheckMs)) return PanelServerStart::AlreadyServed;
    const std::wstring program = JoinPath(ParentFolder(os::ExecutablePath()), L"vrq-panel.exe");
    if (!os::PathExists(program)) return PanelServerStart::ProgramMissing;
    const os::HelperStart start = os::StartHelperProcess(program, JoinPath(DataDir, L"vrq-panel.log"));
    if (!start.started) {
        LogActivity(L"ERRO: servidor do painel (vrq-panel.exe) nao iniciou. " + SystemErrorCause(start.error));
        return PanelServerStart::Failed;
    }
    LogActivity(L"Servidor do painel iniciado pelo VRQ: vrq-panel.exe na porta " + std::to_wstring(port) + L".");
    return PanelServerStart::Started;
}
