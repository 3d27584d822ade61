/*
 * Asks the process and window questions against a simulated machine, so each answer depends on the
 * processes, windows and faults a test has set up before the call. Image names are judged first,
 * then presence, then the choice of a window, which also depends on who owns it. The simulated
 * machine and monitorSession are shared state, so a test changes them step by step and asks again
 * after a step.
 */
#include "monitor/process_inspection.h"

#include "monitor/fivem_family.h"
#include "monitor/monitor_session.h"
#include "monitor/shared_look.h"
#include "sim_fixture.h"

class ProcessInspectionTest : public SimTest {};

TEST_F(ProcessInspectionTest, ImageNamesAreSortedIntoLauncherGameOrNothing) {
    struct Case {
        const wchar_t* name;
        bool fivem;
        bool gta;
    };
    const Case cases[] = {
        {L"FiveM.exe", true, false},
        {L"FIVEM.EXE", true, false},
        {L"FiveM_b1234_GTAProcess.exe", false, true},  // the game rule wins over the launcher rule
        {L"FiveM_GTA5.exe", false, true},
        {L"GTA5.exe", false, false},
        {L"fivem_b1234_tool.exe", true, false},
        {L"fivem_tool.exe", false, false},
        {L"fivem_.exe", false, false},
        {L"fivem_x.ex", false, false},
        {L"FiveM_ChromeBrowser", false, false},
        // every character of the rule counts, the first ones too
        {L"GiveM.exe", false, false},
        {L"GiveM_b1234_GTAProcess.exe", false, false},
        {L"fivem_b1234_tool_exe", false, false},
    };
    for (const Case& c : cases) {
        // Without a fresh machine the processes of earlier cases would still be listed: FiveM.exe
        // from the first case would make fivemFound true for GTA5.exe.
        sim::Reset();
        sim::AddProcess(c.name);
        const FiveMProcessScan scan = ScanFiveMProcesses();
        EXPECT_EQ(scan.fivemFound, c.fivem) << ToUtf8(c.name);
        EXPECT_EQ(scan.gtaFound, c.gta) << ToUtf8(c.name);
    }
}

TEST_F(ProcessInspectionTest, TheFamilyRuleOfWindowOwners) {
    // This rule is wider than the scan's: FIVEM_TOOL.EXE belongs to the family here, while the
    // scan counts fivem_tool.exe as neither launcher nor game.
    for (const wchar_t* name : {L"FiveM.exe", L"fivem_b2699_gtaprocess.exe", L"FiveM_x.exe", L"FIVEM_TOOL.EXE"})
        EXPECT_TRUE(IsFiveMImageName(name)) << ToUtf8(name);
    // Something must stand between the underscore and .exe, and nothing may precede fivem or
    // follow .exe.
    for (const wchar_t* name : {L"fivem_.exe", L"fivem.ex", L"GTA5.exe", L"xfivem.exe", L"fivem_x.exe.bak", L""})
        EXPECT_FALSE(IsFiveMImageName(name)) << ToUtf8(name);
}

TEST_F(ProcessInspectionTest, OnceTheGameWasSeenOnlyTheGameCountsAsRunning) {
    sim::AddProcess(L"FiveM.exe");
    EXPECT_TRUE(IsFiveMRunning());
    monitorSession.gtaSeen = true;
    EXPECT_FALSE(IsFiveMRunning());
    sim::AddProcess(L"FiveM_b2699_GTAProcess.exe");
    EXPECT_TRUE(IsFiveMRunning());
}

TEST_F(ProcessInspectionTest, OwnProcessAndAFailedSnapshotCountForNothing) {
    sim::SetOwnProcessId(sim::AddProcess(L"fivem.exe"));
    EXPECT_FALSE(IsFiveMRunning());
    sim::AddProcess(L"FiveM.exe");
    // The fault hits one snapshot. The same question asked again succeeds, so a failure reads as
    // not running for that call and is not remembered.
    sim::FailCall(sim::Fault::SnapshotProcesses, 1);
    EXPECT_FALSE(IsFiveMRunning());
    EXPECT_TRUE(IsFiveMRunning());
    sim::AddProcess(L"steam.exe");
    sim::FailCall(sim::Fault::SnapshotProcesses, 1);
    EXPECT_FALSE(IsProcessRunning(L"steam.exe"));
    EXPECT_TRUE(IsProcessRunning(L"steam.exe"));
}

TEST_F(ProcessInspectionTest, IsProcessRunningMatchesTheWholeNameInAnyCase) {
    sim::AddProcess(L"Steam.exe");
    EXPECT_TRUE(IsProcessRunning(L"steam.exe"));
    sim::Reset();
    sim::AddProcess(L"steamweb.exe");
    EXPECT_FALSE(IsProcessRunning(L"steam.exe"));
    sim::SetOwnProcessId(sim::AddProcess(L"discord.exe"));
    EXPECT_TRUE(IsProcessRunning(L"discord.exe"));  // no exception for this program here
}

TEST_F(ProcessInspectionTest, FindFiveMWindowSkipsSmallHiddenMinimisedAndForeignWindows) {
    const std::uint32_t fivem = sim::AddProcess(L"FiveM.exe", L"C:\\FiveM\\FiveM.app\\FiveM.exe");
    const std::uint32_t other = sim::AddProcess(L"notepad.exe", L"C:\\Windows\\notepad.exe");
    const std::uint32_t self = sim::AddProcess(L"fivem.exe", L"C:\\VRQ\\fivem.exe");
    sim::SetOwnProcessId(self);
    sim::AddWindow(other, 1920, 1080);
    sim::AddWindow(self, 1920, 1080);
    // One pixel short of the 400 by 300 minimum, first in width and then in height.
    sim::AddWindow(fivem, 399, 800);
    sim::AddWindow(fivem, 800, 299);
    sim::AddWindow(fivem, 1280, 720, false);
    sim::AddWindow(fivem, 1280, 720, true, true);
    sim::AddWindow(0, 1280, 720);
    EXPECT_EQ(FindFiveMWindow(), os::kNoWindow);
    // Exactly the minimum size passes, and the first window that passes is taken even though a
    // larger one follows.
    const os::WindowHandle game = sim::AddWindow(fivem, 400, 300);
    sim::AddWindow(fivem, 1920, 1080);
    EXPECT_EQ(FindFiveMWindow(), game);
}

// A window listed by the look that is gone when its size is asked is passed over.
TEST_F(ProcessInspectionTest, AWindowGoneBeforeItsSizeIsReadIsPassedOver) {
    const std::uint32_t fivem = sim::AddProcess(L"FiveM.exe");
    const os::WindowHandle first = sim::AddWindow(fivem, 1280, 720);
    const os::WindowHandle second = sim::AddWindow(fivem, 1280, 720);
    // Keeps the listed windows for both questions. Without it the second question would list them
    // anew and not meet the removed one.
    const SharedLook look;
    ASSERT_EQ(FindFiveMWindow(), first);
    sim::RemoveWindow(first);
    EXPECT_EQ(FindFiveMWindow(), second);
}

TEST_F(ProcessInspectionTest, AWindowWhoseOwnerCannotBeAskedIsNotFiveMs) {
    const std::uint32_t fivem = sim::AddProcess(L"FiveM.exe");
    sim::AddWindow(fivem, 1280, 720);
    sim::FailCall(sim::Fault::ProcessImagePath, 1);
    EXPECT_EQ(FindFiveMWindow(), os::kNoWindow);
    EXPECT_NE(FindFiveMWindow(), os::kNoWindow);
}
