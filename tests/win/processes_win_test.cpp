/*
 * Checks the process and window queries of the os layer against answers taken straight from Win32.
 * The process tests ask about this program itself or a suspended copy of it, so the expected id,
 * path and lifetime are known. The window test takes one window through hidden, shown, minimised
 * and destroyed and queries the same handle after each step, so its steps depend on their order.
 */
#include "os/processes.h"

#include <windows.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "os/native_handles_win.h"
#include "os/window_list.h"

TEST(Processes, TheSnapshotListsThisProcessUnderItsImageName) {
    // Storage left from a longer list is reused, never reported.
    std::vector<os::ProcessEntry> snapshot(3000, os::ProcessEntry{0xFFFFFFF0u, L"anterior.exe"});
    ASSERT_TRUE(os::SnapshotProcesses(snapshot));
    const std::uint32_t self = os::CurrentProcessId();
    EXPECT_EQ(self, GetCurrentProcessId());
    bool found = false;
    for (const auto& entry : snapshot) {
        EXPECT_NE(entry.imageName, L"anterior.exe");
        // The comparison ignores case, and it ties the test to a program built under exactly this
        // file name.
        if (entry.processId == self) found = _wcsicmp(entry.imageName.c_str(), L"vrq_platform_tests.exe") == 0;
    }
    EXPECT_TRUE(found);
    // Holds while fewer than 3000 processes run; a vector left at its old length would fail here.
    EXPECT_LT(snapshot.size(), 3000u);
}

TEST(Processes, ImagePathIsTheFullPathOrNothing) {
    std::wstring path = L"anterior";
    ASSERT_TRUE(os::ProcessImagePath(os::CurrentProcessId(), path));
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    EXPECT_EQ(_wcsicmp(path.c_str(), module), 0);
    // An id far above those Windows hands out in practice, so that no process answers to it.
    EXPECT_FALSE(os::ProcessImagePath(0x7FFFFFF0u, path));
}

// A child of this test program, started suspended so that it runs until ended.
struct SuspendedChild {
    SuspendedChild() {
        GetModuleFileNameW(nullptr, image, MAX_PATH);
        // CreateProcessW may write into its command line, hence a local string rather than a
        // literal. The quotes keep a path with spaces as one argument.
        std::wstring commandLine = L"\"" + std::wstring(image) + L"\" --gtest_list_tests";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started = CreateProcessW(image, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                                 &startup, &process) != FALSE;
    }
    ~SuspendedChild() {
        // Without a started child the handles are null, and there is nothing to end or close.
        if (!started) return;
        TerminateProcess(process.hProcess, 0);
        // TerminateProcess only begins the ending, so the child is waited for before its handles
        // go. If a test has already ended it, the wait returns at once.
        WaitForSingleObject(process.hProcess, 10000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    wchar_t image[MAX_PATH];
    PROCESS_INFORMATION process{};
    bool started = false;
};

TEST(Processes, AWatchedProcessIsSeenRunningUntilItEnds) {
    SuspendedChild child;
    ASSERT_TRUE(child.started);
    const auto watch = os::OpenProcessToWatch(child.process.dwProcessId);
    ASSERT_TRUE(watch.has_value());
    const auto path = os::ImagePathOf(*watch);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(_wcsicmp(path->c_str(), child.image), 0);
    // A suspended process counts as running: its thread has not begun, but the process has not
    // exited.
    EXPECT_TRUE(os::IsStillRunning(*watch));
    // Watching gives no right to end the process.
    EXPECT_FALSE(os::TerminateWithExitCode(*watch, 1));
    EXPECT_TRUE(os::IsStillRunning(*watch));

    ASSERT_TRUE(TerminateProcess(child.process.hProcess, 7));
    // Waiting first makes the next check certain, since a process may outlive the call that ends
    // it for a moment.
    ASSERT_EQ(WaitForSingleObject(child.process.hProcess, 10000), WAIT_OBJECT_0);
    EXPECT_FALSE(os::IsStillRunning(*watch));
    os::CloseProcess(*watch);
    EXPECT_EQ(os::OpenProcessToWatch(0x7FFFFFF0u), std::nullopt);
}

TEST(WindowList, ReportsVisibilityMinimisingOwnerAndClientSize) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VrqWindowListTest";
    RegisterClassW(&windowClass);
    // The wanted client area, grown below to the outer size that CreateWindowExW expects. Left and
    // top become negative, so width and height are taken as differences.
    RECT outer{0, 0, 640, 480};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window =
        CreateWindowExW(0, L"VrqWindowListTest", L"teste", WS_OVERLAPPEDWINDOW, 0, 0, outer.right - outer.left,
                        outer.bottom - outer.top, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);

    const auto handle = os::PortableWindow(window);
    // Takes a new list at each call, so the same check serves before and after the window is
    // destroyed.
    auto listed = [&] {
        std::vector<os::WindowHandle> windows;
        os::TopLevelWindows(windows);
        return std::find(windows.begin(), windows.end(), handle) != windows.end();
    };
    // The window was made without WS_VISIBLE, so the list must include hidden windows too.
    ASSERT_TRUE(listed());
    EXPECT_FALSE(os::WindowShowState(handle).visible);
    EXPECT_EQ(os::WindowOwnerProcessId(handle), GetCurrentProcessId());

    ShowWindow(window, SW_SHOWNORMAL);
    EXPECT_TRUE(os::WindowShowState(handle).visible);
    EXPECT_FALSE(os::WindowShowState(handle).iconic);
    const auto size = os::WindowClientSize(handle);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, 640);
    EXPECT_EQ(size->height, 480);

    ShowWindow(window, SW_MINIMIZE);
    EXPECT_TRUE(os::WindowShowState(handle).iconic);
    DestroyWindow(window);
    // The handle now names no window, and each query must give its empty answer: false, no size,
    // or process 0.
    EXPECT_FALSE(listed());
    EXPECT_FALSE(os::WindowShowState(handle).visible);
    EXPECT_FALSE(os::WindowShowState(handle).iconic);
    EXPECT_EQ(os::WindowClientSize(handle), std::nullopt);
    EXPECT_EQ(os::WindowOwnerProcessId(handle), 0u);
}
