// Simulated helper programs: every start is recorded and answered as scripted.
#include "os/helper_process.h"
#include "state.h"

namespace sim {

const std::vector<HelperStartCall>& HelperStarts() { return detail::State().helperStarts; }
void SetHelperStartError(std::uint32_t error) { detail::State().helperStartError = error; }

}  // namespace sim

namespace os {

HelperStart StartHelperProcess(const std::wstring& program, const std::wstring& outputFile) {
    sim::detail::State().helperStarts.push_back({program, outputFile});
    const std::uint32_t error = sim::detail::State().helperStartError;
    return {error == 0, error};
}

}  // namespace os
