#include "monitor/window_view.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "monitor/process_inspection.h"
#include "monitor/process_view.h"
#include "monitor/shared_look.h"
#include "os/processes.h"

namespace {

enum class Owner : unsigned char { Unknown, FiveM, Other };

struct WindowView {
    std::uint64_t look = 0;  // the look these windows belong to
    bool enumerated = false;
    std::vector<os::TopWindow> windows;
    std::vector<Owner> owners;  // one per window, found when first asked
    // The owners asked in this look, by process id: windows of one process share the answer.
    std::vector<std::pair<std::uint32_t, Owner>> ownersByProcess;
    std::wstring imagePath;  // storage reused by every owner's image path
} view;

void Sync() {
    const std::uint64_t look = CurrentLook();
    if (view.look == look && view.enumerated) return;
    view.look = look;
    view.enumerated = true;
    os::TopLevelWindows(view.windows);
    view.owners.assign(view.windows.size(), Owner::Unknown);
    view.ownersByProcess.clear();
}

// The file name part of a path: after its last "\" or "/".
std::wstring_view FileName(std::wstring_view path) {
    std::size_t start = path.size();
    while (start > 0 && path[start - 1] != L'\\' && path[start - 1] != L'/')
        --start;
    return path.substr(start);
}

Owner FindOwner(std::uint32_t processId) {
    if (processId == 0 || processId == os::CurrentProcessId()) return Owner::Other;
    // FiveM's own launcher and game, held open and running: their image was read when they were taken.
    if (IsHeldFiveMProcess(processId)) return Owner::FiveM;
    if (!os::ProcessImagePath(processId, view.imagePath)) return Owner::Other;
    return IsFiveMImageName(FileName(view.imagePath)) ? Owner::FiveM : Owner::Other;
}

}  // namespace

const std::vector<os::TopWindow>& ViewedWindows() {
    Sync();
    return view.windows;
}

bool IsOwnedByFiveM(std::size_t index) {
    Sync();
    Owner& owner = view.owners[index];
    if (owner == Owner::Unknown) {
        const std::uint32_t processId = os::WindowOwnerProcessId(view.windows[index].handle);
        auto& known = view.ownersByProcess;
        const auto at = std::lower_bound(known.begin(), known.end(), processId,
                                         [](const auto& entry, std::uint32_t id) { return entry.first < id; });
        if (at != known.end() && at->first == processId) {
            owner = at->second;
        } else {
            owner = FindOwner(processId);
            known.insert(at, {processId, owner});
        }
    }
    return owner == Owner::FiveM;
}
