// Controlled recovery: a confirmed restart or disconnection while FiveM is still
// open closes FiveM's own processes, so that the ordinary reconnection attempt
// brings the player back; at most 3 in a fixed 30-minute window.
#pragma once

#include <cstdint>

// A recovery was scheduled less than 120 s ago: detectors do not ask again yet.
bool RecoveryRecentlyScheduled(std::uint32_t now);
// Why a recovery is asked for, as the player's history tells it.
enum class RecoveryCause { RestartConfirmed, ConnectionDropped, JoinFailed };
// What a detector does while a recovery is pending: the window's readers hold
// back; the log watcher asks anyway, and the 5 s settle drops its request while
// FiveM still runs.
enum class WhileRecoveryPending { HoldBack, AskAnyway };
// A detector may ask for a recovery at now: FiveM is past its load window, no
// request waits, none was scheduled in the last 120 s and, unless told to ask
// anyway, none is pending.
bool MayRequestRecovery(std::uint32_t now, WhileRecoveryPending whilePending);
// A detector's request for a recovery, raised at now.
void RaiseRecoveryRequest(std::uint32_t now, RecoveryCause cause);
// Called on every tick on which automatic reconnection is not allowed: the
// request waiting now belongs to that moment and is never acted on later.
void DisownRecoveryRequest();
// A detector's request, once it has settled for 5 s, becomes a scheduled recovery.
void ProcessRecoveryRequest();
// Carries out a scheduled recovery whose time has come.
void RunPendingRecovery();
// Ends every FiveM-family process except this program and any process whose id
// now belongs to another image.
void TerminateFiveMProcesses();
