// Simulated OCR readings: the worker is a promise the test keeps.
#include "os/window_reading.h"

#include "state.h"

namespace sim {

using detail::State;

const std::vector<os::WindowHandle>& OcrReadingsStarted() { return State().ocrReadingsStarted; }

void CompleteOcrReading(const VrqOcrResult& result) {
    auto& open = State().openOcrReadings;
    if (open.empty()) return;
    open.front().set_value(result);
    open.pop_front();
}

void BreakOcrReading() {
    auto& open = State().openOcrReadings;
    if (!open.empty()) open.pop_front();  // a promise dropped unkept breaks its future
}

}  // namespace sim

namespace os {

std::future<VrqOcrResult> StartWindowTextReading(WindowHandle window) {
    if (sim::detail::ShouldFail(sim::Fault::StartWindowTextReading)) return {};
    auto& state = sim::detail::State();
    state.ocrReadingsStarted.push_back(window);
    state.openOcrReadings.emplace_back();
    return state.openOcrReadings.back().get_future();
}

}  // namespace os
