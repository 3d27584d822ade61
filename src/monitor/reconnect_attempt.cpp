/*
 * Carries a reconnection attempt from its first gate to a detected FiveM process, without sleeping
 * between steps. StartReconnectAttempt checks the gates, spends an attempt and asks for the ticked
 * programs; WaitForDependencies polls until they run and then calls RequestFiveMConnect;
 * WaitForFiveMLaunch polls for the process. The step reached is kept in
 * monitorSession.attemptWait, and a waiting step returns at once while its flag is clear.
 */
#include "monitor/reconnect_attempt.h"

#include "base/activity_log.h"
#include "base/control_ids.h"
#include "base/run_history.h"
#include "base/server_address.h"
#include "monitor/city_wait.h"
#include "monitor/connect_request.h"
#include "monitor/dependency_launch.h"
#include "monitor/monitor_session.h"
#include "monitor/process_inspection.h"
#include "monitor/suspension.h"
#include "monitor/suspension_reasons.h"
#include "os/clock.h"
#include "os/controls.h"
#include "os/network.h"

namespace {

constexpr std::uint32_t kRequestGuardMs = 15000;
constexpr std::uint32_t kDependencyWaitMs = 10000;
constexpr std::uint32_t kLaunchWaitMs = 120000;

// Unsigned subtraction stays right when the 32-bit tick count wraps: from 0xFFFFFF00 to 0x00000100
// it gives 0x200, or 512 ms.
std::uint32_t Since(std::uint32_t tick) { return os::TickCount32() - tick; }

// An unticked box counts as ready, so with both unticked the first WaitForDependencies call goes
// straight on to the connect request.
bool DiscordReady() { return !os::IsControlChecked(OpenDiscordBox) || IsProcessRunning(L"discord.exe"); }
bool SteamReady() { return !os::IsControlChecked(OpenSteamBox) || IsProcessRunning(L"steam.exe"); }

const wchar_t* YesNo(bool ready) { return ready ? L"sim" : L"nao"; }

}  // namespace

// Call it when no attempt wait is open: attemptWait is not examined here, so a call during a wait
// can spend another attempt and restart the 10 seconds.
void StartReconnectAttempt() {
    MonitorSession& s = monitorSession;
    if (!s.monitoringActive || !os::IsControlChecked(AutoReconnectBox)) return;
    if (!os::IsInternetConnected()) {
        // networkDown lets an outage be logged and noted once, however many calls find the network
        // still down.
        if (!s.networkDown) {
            LogActivity(L"Rede indisponivel; aguardando retorno.");
            NoteRunEvent(RunEvent::NetworkDrop, L"rede-local");
        }
        s.networkDown = true;
        return;
    }
    if (s.networkDown) {
        s.networkDown = false;
        LogActivity(L"Rede disponivel novamente (estado local).");
    }
    if (s.requestGuardActive && Since(s.lastRequestTick) < kRequestGuardMs) return;
    // Tested before the increment: counts 0, 1 and 2 pass and become 1, 2 and 3, and a further
    // call suspends reconnection.
    if (s.attemptCount >= kAttemptLimit) {
        LogActivity(L"Limite de 3 tentativas atingido. Revise o jogo e reinicie o monitoramento manualmente.");
        NoteRunEvent(RunEvent::LimitReached, L"tentativas");
        SuspendReconnect(kAttemptLimitReason);
        return;
    }
    const std::wstring address = ReadServerAddress();
    if (!IsValidServerAddress(address)) {
        LogActivity(L"Informe um endereco de servidor valido antes de iniciar.");
        return;
    }
    // While the city does not answer, nothing is spent.
    if (!CityAllowsAttempt(address)) return;
    // Counted after the gates above, so an outage, the request guard or an invalid address costs
    // no attempt.
    ++s.attemptCount;
    NoteRunEvent(RunEvent::ReconnectAttempt, std::to_wstring(s.attemptCount));
    s.attemptWait = AttemptWait{.preparingDependencies = true, .dependenciesSinceTick = os::TickCount32()};
    LogActivity(L"Preparando Discord e Steam antes do FiveM...");
    if (os::IsControlChecked(OpenDiscordBox) && !IsProcessRunning(L"discord.exe")) {
        LogActivity(LaunchDependency(L"discord.exe", L"discord://", L"Discord\\Update.exe")
                        ? L"Solicitada abertura do Discord."
                        : L"Discord nao localizado. Abra-o manualmente.");
    }
    if (os::IsControlChecked(OpenSteamBox) && !IsProcessRunning(L"steam.exe")) {
        LogActivity(LaunchDependency(L"steam.exe", L"steam://open/main", L"Steam\\steam.exe")
                        ? L"Solicitada abertura da Steam."
                        : L"Steam nao localizada. Abra-a manualmente.");
    }
}

void WaitForDependencies() {
    MonitorSession& s = monitorSession;
    if (!s.attemptWait.preparingDependencies) return;
    const bool discord = DiscordReady();
    const bool steam = SteamReady();
    if (discord && steam) {
        // Cleared before the request, since clearing afterwards would also wipe a launch wait
        // recorded during it.
        s.attemptWait = AttemptWait{};
        LogActivity(L"Dependencias em execucao. Abrindo FiveM...");
        RequestFiveMConnect();
        return;
    }
    if (Since(s.attemptWait.dependenciesSinceTick) < kDependencyWaitMs) return;
    s.attemptWait = AttemptWait{};
    LogActivity(std::wstring(L"Limite de 10 segundos. Discord pronto: ") + YesNo(discord) + L"; Steam pronta: " +
                YesNo(steam) + L".");
    LogActivity(
        L"FiveM nao foi aberto: dependencias marcadas ainda indisponiveis. Verifique a Steam/Discord ou desmarque a "
        L"opcao correspondente.");
    // The failed preparation stays counted in attemptCount; the next attempt is set 5 seconds
    // ahead.
    s.nextAttemptTick = os::TickCount32() + 5000;
}

void WaitForFiveMLaunch() {
    MonitorSession& s = monitorSession;
    if (!s.attemptWait.awaitingLaunch) return;
    if (IsFiveMRunning()) {
        s.launchDetected = true;
        s.fivemSeen = true;
        s.attemptWait = AttemptWait{};
        LogActivity(
            L"Processo do FiveM detectado. Monitoramento de encerramento ativo; conexao ao servidor ainda nao "
            L"confirmada.");
        return;
    }
    if (Since(s.attemptWait.launchRequestTick) < kLaunchWaitMs) return;
    // Giving up ends the wait but leaves launchDetected, fivemSeen and nextAttemptTick as they
    // were.
    s.attemptWait = AttemptWait{};
    LogActivity(L"AVISO: FiveM nao detectado apos 120 segundos. Verifique a tela do jogo e o log.");
}
