// Any bytes as config.txt: loading fills the boxes without crashing, or, past
// the cap, leaves every box as the window created it with one line; a save of
// what was loaded either is refused for its restart times, leaving the file
// byte for byte, or loads back to the same boxes (texts trimmed, the address
// in its normal form).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/config_store.h"
#include "base/control_ids.h"
#include "base/data_dir.h"
#include "base/server_address.h"
#include "base/settings.h"
#include "base/text.h"
#include "sim.h"

namespace {

struct Boxes {
    std::wstring server;
    std::wstring first;
    std::wstring second;
    std::wstring webhook;
    std::wstring checks;

    bool operator==(const Boxes&) const = default;
};

Boxes ReadBoxes() {
    Boxes boxes{sim::ControlState(ServerEdit).text, sim::ControlState(Restart1Edit).text,
                sim::ControlState(Restart2Edit).text, sim::ControlState(WebhookEdit).text, L""};
    for (const ControlId box : kCheckBoxes)
        boxes.checks += sim::ControlState(box).checked ? L'1' : L'0';
    return boxes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    sim::Reset();
    DataDir = sim::TempFolder();
    // The boxes as the window creates them.
    for (const Setting& setting : kSettings)
        sim::ControlState(setting.control).checked = setting.checkedAtStart;
    const std::wstring path = DataDir + L"\\config.txt";
    sim::PutFile(path, bytes);

    const Boxes created = ReadBoxes();
    LoadConfiguration();
    const Boxes loaded = ReadBoxes();
    if (size > kConfigFileCap && (loaded != created || sim::ControlState(LogBox).text.empty())) std::abort();
    SaveConfiguration();
    if (!IsValidRestartTime(TrimText(loaded.first)) || !IsValidRestartTime(TrimText(loaded.second))) {
        if (sim::FileBytes(path) != bytes) std::abort();
        return 0;
    }
    const Boxes saved = ReadBoxes();
    if (saved.server != NormaliseServerAddress(loaded.server)) std::abort();

    LoadConfiguration();
    const Boxes expected{NormaliseServerAddress(saved.server), TrimText(loaded.first), TrimText(loaded.second),
                         TrimText(loaded.webhook), loaded.checks};
    if (ReadBoxes() != expected) std::abort();
    return 0;
}
