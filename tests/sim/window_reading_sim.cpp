// Simulated OCR readings: the worker is a promise the test keeps, with the
// stop request it was given.
#include "os/window_reading.h"

#include <utility>

#include "state.h"

namespace sim {

using detail::State;

const std::vector<os::WindowHandle>& OcrReadingsStarted() { return State().ocrReadingsStarted; }

void CompleteOcrReading(const VrqOcrResult& result) {
    auto& open = State().openOcrReadings;
    if (open.empty()) return;
    open.front().promise.set_value(result);
    open.pop_front();
}

bool OcrReadingStopRequested() {
    const auto& open = State().openOcrReadings;
    return !open.empty() && open.front().stop.stop_requested();
}

void BreakOcrReading() {
    auto& open = State().openOcrReadings;
    if (!open.empty()) open.pop_front();  // a promise dropped unkept breaks its future
}

}  // namespace sim

namespace os {

std::future<VrqOcrResult> StartWindowTextReading(WindowHandle window, std::stop_token stop) {
    if (sim::detail::ShouldFail(sim::Fault::StartWindowTextReading)) return {};
    auto& state = sim::detail::State();
    state.ocrReadingsStarted.push_back(window);
    state.openOcrReadings.push_back({std::promise<VrqOcrResult>(), std::move(stop)});
    return state.openOcrReadings.back().promise.get_future();
}

}  // namespace os
