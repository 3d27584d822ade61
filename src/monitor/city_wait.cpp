#include "monitor/city_wait.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "base/activity_log.h"
#include "base/run_history.h"
#include "base/server_endpoint.h"
#include "monitor/monitor_session.h"
#include "monitor/process_inspection.h"
#include "notify/discord_webhook.h"
#include "os/clock.h"
#include "os/server_probe.h"

namespace {

// A server on the same continent answers in well under a second.
constexpr std::uint32_t kProbeTimeoutMs = 3000;
// A probe runs at most twice its time-out, name resolution aside; one still
// running after this has no answer to give and is asked to stop.
constexpr std::uint32_t kProbeOverdueMs = 10000;
// A quick restart is caught within seconds; a long one (many resources) is
// asked less and less often, never less than twice a minute.
constexpr std::uint32_t kSpacingStepMs = 5000;
constexpr std::uint32_t kLongestSpacingMs = 30000;
// Long enough for the slowest ordinary restart; past it the city is more
// likely closed for maintenance or moved, and the limits decide as before.
constexpr std::uint32_t kDeadlineMs = 15 * 60000;
constexpr std::uint32_t kMinuteMs = 60000;
// An answer older than this is no longer news: the attempt asks again.
constexpr std::uint32_t kClearanceMs = 60000;

CityWaitState& Wait() { return monitorSession.cityWait; }

std::uint32_t SpacingAfter(std::uint32_t probes) { return std::min(kSpacingStepMs * probes, kLongestSpacingMs); }

std::wstring DurationText(std::uint32_t milliseconds) {
    const std::uint32_t seconds = milliseconds / 1000;
    if (seconds < 60) return std::to_wstring(seconds) + L" s";
    const std::wstring minutes = std::to_wstring(seconds / 60) + L" min";
    return seconds % 60 == 0 ? minutes : minutes + L" " + std::to_wstring(seconds % 60) + L" s";
}

os::ServerProbeAnswer TakeAnswer(std::future<os::ServerProbeAnswer>& probe) {
    try {
        return probe.get();
    } catch (...) {
        return os::ServerProbeAnswer::NoAnswer;  // a worker that ended without answering
    }
}

// The answer of the probe in flight once it is there; the slot is then free.
// The answer of a probe given up on is no longer wanted.
std::optional<os::ServerProbeAnswer> CollectProbe() {
    CityWaitState& w = Wait();
    if (!w.probe.valid() || w.probe.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
    const os::ServerProbeAnswer answer = TakeAnswer(w.probe);
    if (w.probeStop.stop_requested()) return std::nullopt;
    return answer;
}

// The attempt may go on; the presence logic makes it on this very tick.
void ClearAttempt(std::uint32_t now) {
    CityWaitState& w = Wait();
    w.waiting = false;
    w.attemptCleared = true;
    w.clearedTick = now;
    monitorSession.nextAttemptTick = now;
}

void ActOn(os::ServerProbeAnswer answer, std::uint32_t now) {
    CityWaitState& w = Wait();
    switch (answer) {
        case os::ServerProbeAnswer::Answered:
            if (w.silenceSeen) {
                LogActivity(L"Cidade respondeu em " + EndpointText(w.endpoint) + L" apos " +
                            DurationText(now - w.sinceTick) + L"; reconectando.");
                NoteRunEvent(RunEvent::JoinAfterWait);
                NotifyDiscord(L"VRQ: a cidade voltou a responder; reconectando.");
            }
            ClearAttempt(now);
            break;
        case os::ServerProbeAnswer::NameNotResolved:
            LogActivity(L"Nome da cidade nao encontrado (" + w.endpoint.host +
                        L"); tentativa segue sem aguardar a cidade.");
            ClearAttempt(now);
            break;
        case os::ServerProbeAnswer::NoAnswer:
            if (w.silenceSeen) break;
            w.silenceSeen = true;
            LogActivity(L"Aguardando a cidade responder em " + EndpointText(w.endpoint) + L"...");
            break;
    }
}

void StartProbe(std::uint32_t now) {
    CityWaitState& w = Wait();
    w.probeStop = std::stop_source();
    w.probe = os::StartServerProbe(w.endpoint.host, w.endpoint.port, kProbeTimeoutMs, w.probeStop.get_token());
    w.lastProbeTick = now;
    ++w.probes;
    // No worker could take it: the probe counts as unanswered, the next is tried at its time.
    if (!w.probe.valid()) ActOn(os::ServerProbeAnswer::NoAnswer, now);
}

bool TakeClearance(const std::wstring& address, std::uint32_t now) {
    CityWaitState& w = Wait();
    if (!w.attemptCleared) return false;
    w.attemptCleared = false;
    return address == w.address && now - w.clearedTick < kClearanceMs;
}

}  // namespace

bool CityAllowsAttempt(const std::wstring& address) {
    CityWaitState& w = Wait();
    const std::uint32_t now = os::TickCount32();
    if (TakeClearance(address, now)) return true;
    if (w.waiting && address == w.address) return false;
    CancelCityWait();  // the player typed another address: its own wait begins
    const std::optional<ServerEndpoint> endpoint = ProbeEndpointOf(address);
    if (!endpoint) {
        LogActivity(
            L"Endereco sem servidor proprio para consultar (codigo ou link cfx.re); tentativa segue sem "
            L"aguardar a cidade.");
        return true;
    }
    w.waiting = true;
    w.silenceSeen = false;
    w.address = address;
    w.endpoint = *endpoint;
    w.sinceTick = now;
    w.probes = 0;
    w.minutesReported = 0;
    // A probe of an earlier wait still running keeps the slot; WaitForCity
    // starts this wait's first probe once it has ended.
    if (w.probe.valid()) return false;
    StartProbe(now);
    // An answer already there decides at once: a city that is up costs no tick.
    if (const auto answer = CollectProbe()) ActOn(*answer, now);
    return TakeClearance(address, now);
}

void WaitForCity() {
    CityWaitState& w = Wait();
    const std::uint32_t now = os::TickCount32();
    const std::optional<os::ServerProbeAnswer> answer = CollectProbe();
    if (!w.waiting) return;
    // FiveM opened meanwhile (the player did it): there is nothing to reconnect.
    if (IsFiveMRunning()) {
        CancelCityWait();
        return;
    }
    if (answer) ActOn(*answer, now);
    if (!w.waiting) return;
    const std::uint32_t waited = now - w.sinceTick;
    if (waited >= kDeadlineMs) {
        LogActivity(L"Cidade sem resposta apos 15 min em " + EndpointText(w.endpoint) +
                    L"; a tentativa segue sem aguardar, dentro dos limites de seguranca.");
        NoteRunEvent(RunEvent::LimitReached, L"espera");
        w.probeStop.request_stop();
        ClearAttempt(now);
        return;
    }
    if (w.silenceSeen && waited / kMinuteMs > w.minutesReported) {
        w.minutesReported = waited / kMinuteMs;
        LogActivity(L"Cidade ainda sem resposta ha " + std::to_wstring(w.minutesReported) + L" min em " +
                    EndpointText(w.endpoint) + L"; nenhuma tentativa gasta enquanto isso.");
    }
    if (w.probe.valid()) {
        // The slot stays taken until its worker ends: at most one probe exists.
        // An overdue probe, this wait's or one an earlier wait left hanging,
        // counts as silence, so the player hears of the wait all the same.
        if (now - w.lastProbeTick >= kProbeOverdueMs) {
            w.probeStop.request_stop();
            ActOn(os::ServerProbeAnswer::NoAnswer, now);
        }
        return;
    }
    if (w.probes != 0 && now - w.lastProbeTick < SpacingAfter(w.probes)) return;
    StartProbe(now);
    if (const auto late = CollectProbe()) ActOn(*late, now);
}

void CancelCityWait() {
    CityWaitState& w = Wait();
    CollectProbe();
    w.attemptCleared = false;
    if (!w.waiting) return;
    w.waiting = false;
    w.probeStop.request_stop();
}

bool IsWaitingForCity() { return Wait().waiting && Wait().silenceSeen; }
