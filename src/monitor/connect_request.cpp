/*
 * Validates the configured address, hands the connect URL to Explorer and records the request in
 * the shared monitor session. The spacing fields are set whatever Explorer answers; the launch and
 * load-watch fields only once it accepts.
 */
#include "monitor/connect_request.h"

#include "base/activity_log.h"
#include "base/server_address.h"
#include "monitor/monitor_session.h"
#include "monitor/process_inspection.h"
#include "monitor/shared_look.h"
#include "notify/discord_webhook.h"
#include "os/clock.h"
#include "os/shell.h"

void RequestFiveMConnect() {
    const std::wstring address = ReadServerAddress();
    // Only a valid address reaches Explorer's command line: nothing but letters,
    // digits and "-.:_" can be passed on.
    if (!IsValidServerAddress(address)) {
        LogActivity(L"Endereco invalido. Use dominio:porta ou IP:porta.");
        return;
    }
    MonitorSession& s = monitorSession;
    // Taken before the call to Explorer, so the time that call takes counts towards the spacing
    // and the load window.
    const std::uint32_t now = os::TickCount32();
    const os::ShellOutcome outcome = os::OpenUrlViaExplorer(L"fivem://connect/" + address);
    // Whatever Explorer answers, FiveM may be starting: the next question looks again.
    SystemChanged();
    s.lastRequestTick = now;
    s.requestGuardActive = true;
    // Set before the outcome is examined, so a refused request is also followed by five seconds
    // without a new attempt.
    s.nextAttemptTick = now + 5000;
    if (!outcome.accepted) {
        s.attemptWait = AttemptWait{};
        LogActivity(L"ERRO: Explorer nao aceitou abrir a URL do FiveM. Win32: " + std::to_wstring(outcome.error));
        return;
    }
    // Opens the load window that IsWithinLoadWindow measures; clearing loadWatchDone lets
    // RunLoadWatch judge this request afresh.
    s.connectRequestTick = now;
    s.loadWatchDone = false;
    s.gtaSeen = false;
    s.absentTicks = 0;
    s.launchDetected = IsFiveMRunning();
    s.attemptWait = AttemptWait{.awaitingLaunch = true, .launchRequestTick = now};
    LogActivity(L"URL enviada ao Explorer (metodo Win+R): fivem://connect/...");
    NotifyDiscord(L"Abertura/reconexao FiveM solicitada");
    LogActivity(L"Aguardando processo FiveM; o aceite do Explorer nao confirma conexao ao servidor.");
    if (s.launchDetected) LogActivity(L"FiveM ja estava aberto; acompanhe a conexao no jogo.");
}
