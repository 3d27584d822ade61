#include "monitor/process_inspection.h"

#include "app/data_dir.h"
#include "monitor/monitor_session.h"
#include "os/char_class.h"
#include "os/processes.h"

namespace {

bool Contains(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

bool EndsWith(const std::wstring& text, const std::wstring& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsFamilyName(const std::wstring& lower) {
    return lower == L"fivem.exe" || (lower.size() > 10 && lower.rfind(L"fivem_", 0) == 0 && EndsWith(lower, L".exe"));
}

}  // namespace

std::wstring LowerCaseName(const std::wstring& name) {
    std::wstring lower = name;
    for (wchar_t& c : lower)
        c = os::ToLowerWide(c);
    return lower;
}

bool IsFiveMImageName(const std::wstring& fileName) { return IsFamilyName(LowerCaseName(fileName)); }

FiveMProcessScan ScanFiveMProcesses() {
    FiveMProcessScan scan;
    const auto snapshot = os::SnapshotProcesses();
    if (!snapshot) return scan;
    const std::uint32_t self = os::CurrentProcessId();
    for (const os::ProcessEntry& entry : *snapshot) {
        if (entry.processId == self) continue;
        const std::wstring name = LowerCaseName(entry.imageName);
        if (!IsFamilyName(name)) continue;
        if (Contains(name, L"gtaprocess") || Contains(name, L"gta5")) {
            scan.gtaFound = true;
        } else if (name == L"fivem.exe" || Contains(name, L"fivem_b")) {
            scan.fivemFound = true;
        }
    }
    return scan;
}

bool IsFiveMRunning() {
    const FiveMProcessScan scan = ScanFiveMProcesses();
    if (monitorSession.gtaSeen) return scan.gtaFound;
    return scan.gtaFound || scan.fivemFound;
}

bool IsProcessRunning(const std::wstring& lowerCaseImageName) {
    const auto snapshot = os::SnapshotProcesses();
    if (!snapshot) return false;
    for (const os::ProcessEntry& entry : *snapshot)
        if (LowerCaseName(entry.imageName) == lowerCaseImageName) return true;
    return false;
}

os::WindowHandle FindFiveMWindow() {
    const std::uint32_t self = os::CurrentProcessId();
    for (const os::TopWindow& window : os::TopLevelWindows()) {
        if (!window.visible || window.iconic) continue;
        if (window.ownerProcessId == 0 || window.ownerProcessId == self) continue;
        const auto path = os::ProcessImagePath(window.ownerProcessId);
        if (!path || !IsFiveMImageName(FileNamePart(*path))) continue;
        const auto size = os::WindowClientSize(window.handle);
        if (size && size->width >= 400 && size->height >= 300) return window.handle;
    }
    return 0;
}
