/*
 * Stops automatic reconnection by setting reconnectSuspended and dropping the waits, the schedule
 * and the request that could still lead to an attempt. The first reason stands, since later calls
 * return before changing anything.
 */
#include "monitor/suspension.h"

#include "base/activity_log.h"
#include "base/run_history.h"
#include "monitor/city_wait.h"
#include "monitor/monitor_session.h"
#include "monitor/suspension_reasons.h"

namespace {

// The fixed names the history gives the reasons.
struct ReasonName {
    const wchar_t* reason;
    const wchar_t* name;
};
constexpr ReasonName kReasonNames[] = {
    {kAttemptLimitReason, L"limite-tentativas"},     {kLauncherWithoutGtaReason, L"launcher-sem-jogo"},
    {kWindowDisconnectReason, L"desconexao-janela"}, {kLogDisconnectReason, L"desconexao-log"},
    {kPlatformLicenceReason, L"restricao-plataforma"}, {kPunishmentReason, L"punicao"},
};

// Reasons are matched by their full text, so one that is not in the table is recorded as
// \"outro\".
const wchar_t* SuspensionName(const std::wstring& reason) {
    for (const ReasonName& entry : kReasonNames)
        if (reason == entry.reason) return entry.name;
    return L"outro";
}

}  // namespace

void SuspendReconnect(const std::wstring& reason) {
    if (monitorSession.reconnectSuspended) return;
    monitorSession.reconnectSuspended = true;
    monitorSession.suspensionName = SuspensionName(reason);
    monitorSession.attemptWait = AttemptWait{};
    monitorSession.scheduledRecovery = ScheduledRecovery{};
    monitorSession.recoveryRequest = RecoveryRequest{};
    CancelCityWait();
    LogActivity(reason + L" Monitoramento passivo continua; reconexao suspensa ate revisao manual.");
}

void SuspendForPunishment(bool platformLicence) {
    // The event must be noted before SuspendReconnect, which sets the flag tested here; in the
    // other order no punishment would be noted.
    if (!monitorSession.reconnectSuspended)
        NoteRunEvent(RunEvent::Punishment, platformLicence ? L"restricao-plataforma" : L"punicao");
    SuspendReconnect(platformLicence ? kPlatformLicenceReason : kPunishmentReason);
}
