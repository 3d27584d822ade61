#include "monitor/process_inspection.h"

#include "base/text.h"
#include "monitor/monitor_session.h"
#include "monitor/process_view.h"
#include "monitor/shared_look.h"
#include "monitor/window_view.h"
#include "os/window_reading.h"

namespace {

bool Contains(std::wstring_view text, std::wstring_view part) { return text.find(part) != std::wstring_view::npos; }

// The family rule on a name in any case, lowering no more of it than it must.
bool IsFamilyName(std::wstring_view name) {
    if (name.size() == 9) return StartsWithLowerCase(name, L"fivem.exe");
    return name.size() > 10 && StartsWithLowerCase(name, L"fivem_") &&
           StartsWithLowerCase(name.substr(name.size() - 4), L".exe");
}

}  // namespace

FiveMRole FiveMRoleOf(std::wstring_view lower) {
    if (!IsFamilyName(lower)) return FiveMRole::None;
    if (Contains(lower, L"gtaprocess") || Contains(lower, L"gta5")) return FiveMRole::Game;
    if (lower == L"fivem.exe" || Contains(lower, L"fivem_b")) return FiveMRole::Launcher;
    return FiveMRole::Auxiliary;
}

bool IsFiveMImageName(std::wstring_view fileName) { return IsFamilyName(fileName); }

FiveMProcessScan ScanFiveMProcesses() {
    const SharedLook look;
    FiveMProcessScan scan;
    scan.gtaFound = ViewSeesGame();
    scan.fivemFound = ViewSeesLauncher();
    return scan;
}

bool IsFiveMGameRunning() {
    const SharedLook look;
    return ViewSeesGame();
}

bool IsFiveMLauncherRunning() {
    const SharedLook look;
    return ViewSeesLauncher();
}

bool IsAnyFiveMProcessRunning() {
    const SharedLook look;
    return ViewSeesLauncherOrGame();
}

bool IsFiveMRunning() { return monitorSession.gtaSeen ? IsFiveMGameRunning() : IsAnyFiveMProcessRunning(); }

bool IsProcessRunning(const std::wstring& lowerCaseImageName) {
    const SharedLook look;
    for (const ViewedProcess& process : ViewedProcesses())
        if (process.lowerName == lowerCaseImageName) return true;
    return false;
}

os::WindowHandle FindFiveMWindow() {
    const SharedLook look;
    for (const ShownWindow& window : ShownFiveMWindows()) {
        if (window.iconic) continue;
        const auto size = os::WindowClientSize(window.handle);
        if (size && os::IsAtLeastReadableSize(size->width, size->height)) return window.handle;
    }
    return os::kNoWindow;
}
