// Any bytes as historico.tsv: every line read writes back byte for byte, VRQ
// starts on it without crashing, and the next line it notes is read back
// whole, however the file ended.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/data_dir.h"
#include "base/history_line.h"
#include "base/run_history.h"
#include "base/text.h"
#include "sim.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string_view line : TextFileLines(bytes)) {
        const auto entry = ParseHistoryLine(line);
        if (entry && FormatHistoryLine(*entry) != std::string(line) + "\r\n") std::abort();
    }
    sim::Reset();
    DataDir = sim::TempFolder();
    ForgetRunHistory();
    const std::wstring path = DataDir + L"\\historico.tsv";
    sim::PutFile(path, bytes);
    OpenRunHistory();
    NoteRunEvent(RunEvent::CrashFamily, L"Falha");
    const auto written = sim::FileBytes(path);
    if (!written) std::abort();
    std::optional<HistoryEntry> last;
    for (const std::string_view line : TextFileLines(*written))
        last = ParseHistoryLine(line);
    if (!last || !last->isEvent || last->name != L"falha" || last->detail != L"Falha") std::abort();
    return 0;
}
