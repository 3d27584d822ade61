#include "monitor/window_view.h"

#include <string>
#include <string_view>

#include "monitor/process_inspection.h"
#include "monitor/process_view.h"
#include "monitor/shared_look.h"
#include "os/processes.h"

namespace {

enum class Owner : unsigned char { Unknown, FiveM, Other };

struct OwnerOfWindow {
    Owner owner = Owner::Unknown;
    std::uint32_t processId = 0;  // asked with the owner
};

struct WindowView {
    std::uint64_t look = 0;  // the look these windows belong to
    bool enumerated = false;
    std::vector<os::TopWindow> windows;
    std::vector<OwnerOfWindow> owners;  // one per window, found when first asked
    std::wstring imagePath;             // storage reused by every owner's image path
} view;

void Sync() {
    const std::uint64_t look = CurrentLook();
    if (view.look == look && view.enumerated) return;
    view.look = look;
    view.enumerated = true;
    os::TopLevelWindows(view.windows);
    view.owners.assign(view.windows.size(), OwnerOfWindow{});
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
    OwnerOfWindow& found = view.owners[index];
    if (found.owner != Owner::Unknown) return found.owner == Owner::FiveM;
    found.processId = os::WindowOwnerProcessId(view.windows[index].handle);
    // Windows of one process, within one look, share their owner's answer.
    for (std::size_t i = 0; i < index && found.owner == Owner::Unknown; ++i)
        if (view.owners[i].owner != Owner::Unknown && view.owners[i].processId == found.processId)
            found.owner = view.owners[i].owner;
    if (found.owner == Owner::Unknown) found.owner = FindOwner(found.processId);
    return found.owner == Owner::FiveM;
}
