// Handles instead of snapshots. A held process whose handle has not signalled is
// still running, so a snapshot taken now would list it under the same name: a
// held launcher alive proves fivemFound, a held game alive proves gtaFound. What
// a handle can never prove is an absence, or the presence of a process not held:
// a question that needs one (no game held and gtaFound asked, the held one has
// ended, any question about other processes) takes the look's snapshot, and
// every later question of the look is answered from that snapshot.
//
// Each snapshot taken while monitoring is on holds what it found: the first
// launcher and the first game process in snapshot order that open with
// synchronise and limited-query rights, whose image file is still the one the
// snapshot named (an id freed and taken by another program between the snapshot
// and the open is never held), and which still run. A held process keeps its id
// for itself while the handle is open, so the id cannot pass to another program.
// Handles are checked at most once per look and let go as soon as they signal,
// once a snapshot no longer lists them, and when monitoring is off.
#include "monitor/process_view.h"

#include <utility>

#include "base/data_dir.h"
#include "base/text.h"
#include "monitor/monitor_session.h"
#include "monitor/shared_look.h"
#include "os/char_class.h"
#include "os/processes.h"

namespace {

enum class Liveness : unsigned char { Unchecked, Running, Ended };

struct ProcessView {
    std::uint64_t look = 0;  // the look whose facts these are
    bool snapshotTaken = false;
    bool launcherFound = false;  // what the snapshot shows
    bool gameFound = false;
    Liveness launcher = Liveness::Unchecked;  // what the held handles say in this look
    Liveness game = Liveness::Unchecked;
    std::vector<os::ProcessEntry> entries;  // the system's snapshot, kept for its storage
    std::vector<ViewedProcess> processes;
} view;

void Release(HeldProcess& held) { held = HeldProcess{}; }

void Sync() {
    const std::uint64_t look = CurrentLook();
    if (view.look == look) return;
    view.look = look;
    view.snapshotTaken = false;
    view.launcher = view.game = Liveness::Unchecked;
    if (!monitorSession.monitoringActive) {
        Release(monitorSession.heldLauncher);
        Release(monitorSession.heldGame);
    }
}

bool StillRuns(HeldProcess& held, Liveness& liveness) {
    if (!held.handle) return false;
    if (liveness == Liveness::Unchecked) {
        liveness = os::IsStillRunning(held.handle.Get()) ? Liveness::Running : Liveness::Ended;
        if (liveness == Liveness::Ended) Release(held);
    }
    return liveness == Liveness::Running;
}

bool Hold(HeldProcess& held, const ViewedProcess& process) {
    os::OwnedProcess handle(os::OpenProcessToWatch(process.processId));
    if (!handle) return false;
    const auto path = os::ImagePathOf(handle.Get());
    if (!path || LowerCaseText(FileNamePart(*path)) != process.lowerName || !os::IsStillRunning(handle.Get()))
        return false;
    held = HeldProcess{std::move(handle), process.processId};
    return true;
}

bool Lists(const HeldProcess& held, FiveMRole role) {
    for (const ViewedProcess& p : view.processes)
        if (p.processId == held.processId && p.role == role) return true;
    return false;
}

void Rehold(HeldProcess& held, Liveness& liveness, FiveMRole role, std::uint32_t self) {
    if (held.handle && !Lists(held, role)) Release(held);
    if (held.handle) return;
    for (const ViewedProcess& p : view.processes) {
        if (p.role != role || p.processId == self || !Hold(held, p)) continue;
        liveness = Liveness::Running;
        return;
    }
}

void TakeSnapshot() {
    view.snapshotTaken = true;
    view.launcherFound = view.gameFound = false;
    const bool taken = os::SnapshotProcesses(view.entries);
    view.processes.resize(view.entries.size());
    const std::uint32_t self = os::CurrentProcessId();
    for (std::size_t i = 0; i < view.entries.size(); ++i) {
        ViewedProcess& p = view.processes[i];
        p.processId = view.entries[i].processId;
        p.lowerName.assign(view.entries[i].imageName);
        for (wchar_t& c : p.lowerName)
            c = os::ToLowerWide(c);
        p.role = FiveMRoleOf(p.lowerName);
        if (p.processId == self) continue;
        view.launcherFound = view.launcherFound || p.role == FiveMRole::Launcher;
        view.gameFound = view.gameFound || p.role == FiveMRole::Game;
    }
    // A failed snapshot says nothing about the held processes.
    if (!taken || !monitorSession.monitoringActive) return;
    Rehold(monitorSession.heldLauncher, view.launcher, FiveMRole::Launcher, self);
    Rehold(monitorSession.heldGame, view.game, FiveMRole::Game, self);
}

}  // namespace

bool ViewSeesLauncher() {
    Sync();
    if (!view.snapshotTaken && StillRuns(monitorSession.heldLauncher, view.launcher)) return true;
    if (!view.snapshotTaken) TakeSnapshot();
    return view.launcherFound;
}

bool ViewSeesGame() {
    Sync();
    if (!view.snapshotTaken && StillRuns(monitorSession.heldGame, view.game)) return true;
    if (!view.snapshotTaken) TakeSnapshot();
    return view.gameFound;
}

bool ViewSeesLauncherOrGame() {
    Sync();
    if (!view.snapshotTaken &&
        (StillRuns(monitorSession.heldGame, view.game) || StillRuns(monitorSession.heldLauncher, view.launcher)))
        return true;
    if (!view.snapshotTaken) TakeSnapshot();
    return view.launcherFound || view.gameFound;
}

const std::vector<ViewedProcess>& ViewedProcesses() {
    Sync();
    if (!view.snapshotTaken) TakeSnapshot();
    return view.processes;
}

bool IsHeldFiveMProcess(std::uint32_t processId) {
    Sync();
    MonitorSession& s = monitorSession;
    if (processId == 0) return false;
    return (s.heldLauncher.processId == processId && StillRuns(s.heldLauncher, view.launcher)) ||
           (s.heldGame.processId == processId && StillRuns(s.heldGame, view.game));
}
