// MonitorSession: the one process-wide record of monitoring state, owned by the
// user-interface thread. Tick fields are 32-bit millisecond ticks compared by
// unsigned difference, 0 while nothing is recorded; nextAttemptTick and
// scheduledRecovery.dueTick are compared by the sign of the difference instead.
#pragma once

#include <cstdint>
#include <future>
#include <stop_token>
#include <string>

#include "base/server_endpoint.h"
#include "os/processes.h"
#include "os/server_probe.h"
#include "os/window_reading.h"

// Log-watch and hang-watch state, reset as a whole by every start and stop.
struct WatchState {
    std::wstring watchedLogPath;
    std::uint64_t logReadOffset = 0;
    bool logWatchStarted = false;
    std::uint32_t lastLogScanTick = 0;
    std::uint32_t lastHangCheckTick = 0;
    std::int32_t unresponsiveChecks = 0;
    bool logDisconnectNoticeGiven = false;
};

// The attempt under way: first the wait for Discord and Steam, then the wait
// for FiveM's process after the connect request (never both at once); reset
// whole whenever the attempt ends or is called off.
struct AttemptWait {
    bool preparingDependencies = false;
    std::uint32_t dependenciesSinceTick = 0;
    bool awaitingLaunch = false;
    std::uint32_t launchRequestTick = 0;
};

// A detector's request for a recovery, raised at tick, settling for 5 s;
// reset whole when it is acted on or taken back.
struct RecoveryRequest {
    bool requested = false;
    std::uint32_t tick = 0;
    // The request waited while automatic reconnection was not allowed: it is
    // dropped, never acted on, once reconnection is allowed again.
    bool stale = false;
};

// A recovery scheduled to be carried out once its due tick comes; reset whole
// when it is carried out or called off.
struct ScheduledRecovery {
    bool pending = false;
    std::uint32_t dueTick = 0;
};

// A process held open across ticks; see process_view.cpp.
struct HeldProcess {
    os::OwnedProcess handle;  // empty: none held
    std::uint32_t processId = 0;
};

// The wait for the city's server before an attempt; see city_wait.cpp.
struct CityWaitState {
    bool waiting = false;      // an attempt is held until the city answers
    bool silenceSeen = false;  // a probe of this wait went unanswered: the player is told of the wait
    std::wstring address;      // the address the wait is for
    ServerEndpoint endpoint;
    std::uint32_t sinceTick = 0;
    std::uint32_t lastProbeTick = 0;  // start of the last probe of this wait
    std::uint32_t probes = 0;         // probes started in this wait
    std::uint32_t minutesReported = 0;
    // The wait is over and its attempt may go on, for a little while.
    bool attemptCleared = false;
    std::uint32_t clearedTick = 0;
    // The probe in flight, which may outlive the wait that started it (at most
    // one at a time), and the request that asks its worker to give up.
    std::future<os::ServerProbeAnswer> probe;
    std::stop_source probeStop;
};

struct MonitorSession {
    std::uint64_t panelStartTick = 0;
    bool panelShown = false;
    bool monitoringActive = false;
    bool fivemSeen = false;
    AttemptWait attemptWait;
    bool gtaSeen = false;
    bool requestGuardActive = false;
    std::int32_t absentTicks = 0;
    std::uint32_t nextAttemptTick = 0;
    std::uint32_t lastRequestTick = 0;
    bool launchDetected = false;
    bool networkDown = false;
    bool loadWatchDone = false;
    std::uint32_t attemptCount = 0;
    RecoveryRequest recoveryRequest;
    ScheduledRecovery scheduledRecovery;
    std::uint32_t connectRequestTick = 0;
    std::uint32_t lastFailureNoticeTick = 0;
    std::int32_t recoveriesInWindow = 0;
    bool reconnectSuspended = false;
    // The fixed name of the reason the run was suspended for, as the history keeps it.
    std::wstring suspensionName;
    bool ocrProblemReported = false;
    bool launcherWithoutGtaReported = false;
    std::uint32_t lastRecoveryTick = 0;
    std::uint32_t recoveryWindowStartTick = 0;
    std::uint32_t lastOcrStartTick = 0;
    std::uint32_t launcherWithoutGtaSinceTick = 0;
    std::int64_t lastRestartMinute = -1;
    WatchState watch;
    std::wstring panelNotice;
    // The OCR reading in progress, or finished and not collected yet; at most one.
    std::future<VrqOcrResult> ocrTask;
    // When ocrTask started, and the request that asks its worker to give up.
    std::uint32_t ocrTaskStartTick = 0;
    std::stop_source ocrTaskStop;
    // FiveM's launcher and game process, held once found while monitoring is on,
    // so that a tick learns whether they still run without a process snapshot.
    HeldProcess heldLauncher;
    HeldProcess heldGame;
    CityWaitState cityWait;
};

extern MonitorSession monitorSession;
