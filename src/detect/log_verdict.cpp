/*
 * Turns the reasons found in a log block into one class and one action, without acting itself.
 */
#include "detect/log_verdict.h"

LogBlockVerdict JudgeLogBlock(std::string_view block) {
    const BlockReasons found = FindLogBlockReasons(block);
    // Comes first, so a platform restriction decides the verdict whatever other reason the block
    // holds.
    if (found.platformRestriction) return {ReasonClass::Punishment, LogBlockAction::SuspendForPlatformLicence};
    const ReasonClass reason = found.reason;
    switch (reason) {
        case ReasonClass::UnexplainedDisconnect: return {reason, LogBlockAction::SuspendUnlessLoading};
        case ReasonClass::Punishment: return {reason, LogBlockAction::SuspendForPunishment};
        case ReasonClass::RestartConfirmed:
        case ReasonClass::ConnectionError: return {reason, LogBlockAction::RequestRecovery};
        case ReasonClass::None:
        // A restart notice keeps its class in the verdict.
        case ReasonClass::RestartNotice: break;
    }
    return {reason, LogBlockAction::Nothing};
}
