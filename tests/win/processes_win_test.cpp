#include "os/processes.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "os/window_list.h"

TEST(Processes, TheSnapshotListsThisProcessUnderItsImageName) {
    const auto snapshot = os::SnapshotProcesses();
    ASSERT_TRUE(snapshot.has_value());
    const std::uint32_t self = os::CurrentProcessId();
    EXPECT_EQ(self, GetCurrentProcessId());
    bool found = false;
    for (const auto& entry : *snapshot)
        if (entry.processId == self) found = _wcsicmp(entry.imageName.c_str(), L"vrq_platform_tests.exe") == 0;
    EXPECT_TRUE(found);
}

TEST(Processes, ImagePathIsTheFullPathOrNothing) {
    const auto path = os::ProcessImagePath(os::CurrentProcessId());
    ASSERT_TRUE(path.has_value());
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    EXPECT_EQ(_wcsicmp(path->c_str(), module), 0);
    EXPECT_EQ(os::ProcessImagePath(0x7FFFFFF0u), std::nullopt);
}

TEST(WindowList, ReportsVisibilityMinimisingOwnerAndClientSize) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VrqWindowListTest";
    RegisterClassW(&windowClass);
    RECT outer{0, 0, 640, 480};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window =
        CreateWindowExW(0, L"VrqWindowListTest", L"teste", WS_OVERLAPPEDWINDOW, 0, 0, outer.right - outer.left,
                        outer.bottom - outer.top, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);

    auto find = [&]() -> std::optional<os::TopWindow> {
        for (const auto& w : os::TopLevelWindows())
            if (w.handle == reinterpret_cast<os::WindowHandle>(window)) return w;
        return std::nullopt;
    };
    auto hidden = find();
    ASSERT_TRUE(hidden.has_value());
    EXPECT_FALSE(hidden->visible);
    EXPECT_EQ(hidden->ownerProcessId, GetCurrentProcessId());

    ShowWindow(window, SW_SHOWNORMAL);
    EXPECT_TRUE(find()->visible);
    EXPECT_FALSE(find()->iconic);
    const auto size = os::WindowClientSize(reinterpret_cast<os::WindowHandle>(window));
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, 640);
    EXPECT_EQ(size->height, 480);

    ShowWindow(window, SW_MINIMIZE);
    EXPECT_TRUE(find()->iconic);
    DestroyWindow(window);
    EXPECT_FALSE(find().has_value());
    EXPECT_EQ(os::WindowClientSize(reinterpret_cast<os::WindowHandle>(window)), std::nullopt);
}
