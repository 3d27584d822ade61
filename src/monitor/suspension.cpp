#include "monitor/suspension.h"

#include "base/activity_log.h"
#include "monitor/city_wait.h"
#include "monitor/monitor_session.h"
#include "monitor/suspension_reasons.h"

void SuspendReconnect(const std::wstring& reason) {
    if (monitorSession.reconnectSuspended) return;
    monitorSession.reconnectSuspended = true;
    monitorSession.attemptWait = AttemptWait{};
    monitorSession.scheduledRecovery = ScheduledRecovery{};
    monitorSession.recoveryRequest = RecoveryRequest{};
    CancelCityWait();
    LogActivity(reason + L" Monitoramento passivo continua; reconexao suspensa ate revisao manual.");
}

void SuspendForPunishment(bool platformLicence) {
    SuspendReconnect(platformLicence ? kPlatformLicenceReason : kPunishmentReason);
}
