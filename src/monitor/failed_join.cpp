#include "monitor/failed_join.h"

#include "base/activity_log.h"
#include "monitor/monitor_session.h"
#include "monitor/recovery.h"

void EndFailedJoin(std::uint32_t now) {
    MonitorSession& s = monitorSession;
    s.connectRequestTick = 0;
    LogActivity(
        L"Entrada na cidade falhou (erro de conexao durante o carregamento); nova tentativa quando a cidade "
        L"responder.");
    // The join is new evidence of its own: the spacing that keeps detectors from
    // asking twice for one disconnection does not hold it back.
    if (!s.recoveryRequest.requested) RaiseRecoveryRequest(now, RecoveryCause::JoinFailed);
}
