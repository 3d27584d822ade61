#include "monitor/window_view.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "monitor/fivem_family.h"
#include "monitor/process_view.h"
#include "monitor/shared_look.h"
#include "os/clock.h"
#include "os/processes.h"

namespace {

// The longest gap between two enumerations across which what was learnt of a
// window is kept: a few ticks.
constexpr std::uint32_t kMemoryMs = 1000;

// Unreadable: the owner could not be asked (the window or its process is going,
// or its image path cannot be read); not FiveM's on this look, asked again on the next.
enum class Owner : unsigned char { FiveM, Other, Unreadable };

// What an enumeration learnt of a window, for the next one.
struct KnownWindow {
    os::WindowHandle handle;
    // Another program's: never asked again. FiveM's: asked first whether it is
    // shown, and for its owner again only when it is.
    bool foreign;
    bool operator<(const KnownWindow& other) const { return handle < other.handle; }
};

struct WindowView {
    std::uint64_t look = 0;  // the look these windows belong to
    bool enumerated = false;
    std::uint32_t enumerationTick = 0;
    std::vector<os::WindowHandle> windows;
    std::vector<ShownWindow> shownWindows;
    // What this enumeration learnt, and what the one before it had learnt, sorted.
    std::vector<KnownWindow> known;
    std::vector<KnownWindow> knownBefore;
    // The owners asked in this look, by process id: windows of one process share the answer.
    std::vector<std::pair<std::uint32_t, Owner>> ownersByProcess;
    std::wstring imagePath;  // storage reused by every owner's image path
} view;

// The file name part of a path: after its last "\" or "/".
std::wstring_view FileName(std::wstring_view path) {
    std::size_t start = path.size();
    while (start > 0 && path[start - 1] != L'\\' && path[start - 1] != L'/')
        --start;
    return path.substr(start);
}

Owner FindOwner(std::uint32_t processId) {
    if (processId == 0) return Owner::Unreadable;  // the window is gone
    if (processId == os::CurrentProcessId()) return Owner::Other;
    // FiveM's own launcher and game, held open and running: their image was read when they were taken.
    if (IsHeldFiveMProcess(processId)) return Owner::FiveM;
    if (!os::ProcessImagePath(processId, view.imagePath)) return Owner::Unreadable;
    return IsFiveMImageName(FileName(view.imagePath)) ? Owner::FiveM : Owner::Other;
}

Owner OwnerOf(std::uint32_t processId) {
    auto& known = view.ownersByProcess;
    const auto at = std::lower_bound(known.begin(), known.end(), processId,
                                     [](const auto& entry, std::uint32_t id) { return entry.first < id; });
    if (at != known.end() && at->first == processId) return at->second;
    const Owner owner = FindOwner(processId);
    known.insert(at, {processId, owner});
    return owner;
}

void Enumerate() {
    const std::uint32_t now = os::TickCount32();
    view.knownBefore.swap(view.known);
    view.known.clear();
    if (now - view.enumerationTick > kMemoryMs) view.knownBefore.clear();
    std::sort(view.knownBefore.begin(), view.knownBefore.end());
    view.enumerationTick = now;
    view.ownersByProcess.clear();
    view.shownWindows.clear();
    os::TopLevelWindows(view.windows);
}

const KnownWindow* KnownBefore(os::WindowHandle window) {
    const auto at = std::lower_bound(view.knownBefore.begin(), view.knownBefore.end(), KnownWindow{window, false});
    return at != view.knownBefore.end() && at->handle == window ? &*at : nullptr;
}

// The owner asked now; what was learnt is kept for the next enumeration.
Owner AskOwner(os::WindowHandle window) {
    const Owner owner = OwnerOf(os::WindowOwnerProcessId(window));
    if (owner != Owner::Unreadable) view.known.push_back({window, owner == Owner::Other});
    return owner;
}

void Inspect(os::WindowHandle window) {
    const KnownWindow* before = KnownBefore(window);
    if (before && before->foreign) {
        view.known.push_back(*before);
        return;
    }
    if (!before && AskOwner(window) != Owner::FiveM) return;
    const os::ShowState shown = os::WindowShowState(window);
    if (!shown.visible) {
        if (before) view.known.push_back(*before);
        return;
    }
    // A window known as FiveM's is asked for its owner again once it is shown:
    // the answer "FiveM's" is always this look's own.
    if (before && AskOwner(window) != Owner::FiveM) return;
    view.shownWindows.push_back({window, shown.iconic});
}

}  // namespace

const std::vector<ShownWindow>& ShownFiveMWindows() {
    const std::uint64_t look = CurrentLook();
    if (view.look == look && view.enumerated) return view.shownWindows;
    view.look = look;
    view.enumerated = true;
    Enumerate();
    for (const os::WindowHandle window : view.windows)
        Inspect(window);
    return view.shownWindows;
}
