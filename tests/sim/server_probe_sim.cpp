// Simulated server probes: answered at once as the test says, or held as
// promises the test keeps, with the stop request each was given.
#include "os/server_probe.h"

#include <utility>

#include "state.h"

namespace sim {

using detail::State;

const std::vector<ServerProbeStart>& ServerProbesStarted() { return State().serverProbesStarted; }

void SetServerProbeAnswer(os::ServerProbeAnswer answer) { State().serverProbeAnswer = answer; }

// Clearing the answer is what makes later probes wait. Setting an answer again affects only probes
// started after that; those already held still need CompleteServerProbe.
void HoldServerProbes() { State().serverProbeAnswer.reset(); }

void CompleteServerProbe(os::ServerProbeAnswer answer) {
    auto& open = State().openServerProbes;
    if (open.empty()) return;
    // Fulfils the promise behind the future that StartServerProbe returned, then drops the entry,
    // so the next oldest probe becomes the front. With no probe held the call does nothing.
    open.front().promise.set_value(answer);
    open.pop_front();
}

std::size_t OpenServerProbes() { return State().openServerProbes.size(); }

bool ServerProbeStopRequested() {
    const auto& open = State().openServerProbes;
    return !open.empty() && open.front().stop.stop_requested();
}

}  // namespace sim

namespace os {

std::future<ServerProbeAnswer> StartServerProbe(const std::wstring& host, std::uint16_t port, std::uint32_t timeoutMs,
                                                std::stop_token stop) {
    // A failed start returns a future without shared state, so valid() is false, and the start
    // isn't recorded.
    if (sim::detail::ShouldFail(sim::Fault::StartServerProbe)) return {};
    auto& state = sim::detail::State();
    state.serverProbesStarted.push_back({host, port, timeoutMs});
    std::promise<ServerProbeAnswer> promise;
    // The future has to be taken before the promise is moved into the queue below.
    std::future<ServerProbeAnswer> future = promise.get_future();
    if (state.serverProbeAnswer) {
        // The value is set before the future is returned, so the caller finds it ready at once.
        promise.set_value(*state.serverProbeAnswer);
    } else {
        state.openServerProbes.push_back({std::move(promise), std::move(stop)});
    }
    return future;
}

}  // namespace os
