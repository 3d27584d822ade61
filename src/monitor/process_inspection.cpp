/*
 * Answers whether FiveM runs, and which window to read, from the shared process and window views.
 * Functions that read a view hold a SharedLook until they return, so the queries of one call agree
 * with each other.
 */
#include "monitor/process_inspection.h"

#include "monitor/monitor_session.h"
#include "monitor/process_view.h"
#include "monitor/shared_look.h"
#include "monitor/window_view.h"
#include "os/window_reading.h"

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

// Opens no look itself, since the function it picks does. Before gtaSeen is set, a launcher alone
// is enough.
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
        // Minimised windows are passed over before their client size is asked for.
        if (window.iconic) continue;
        const auto size = os::WindowClientSize(window.handle);
        if (size && os::IsAtLeastReadableSize(size->width, size->height)) return window.handle;
    }
    return os::kNoWindow;
}
