/*
 * Runs the hiding and repainting of controls against a real window. The fixture creates a parent
 * with three children and puts the layout property on two of them; the tests then read back style
 * bits, the update region and the erasures counted by the window procedure.
 */
#include "os/controls.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "os/main_window_handle_win.h"
#include "os/native_handles_win.h"

namespace {

struct Received {
    int erasures = 0;
};
// The window procedure can't reach the fixture, so the count is kept here and SetUp resets it
// before the window exists.
Received received;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Returning nonzero tells Windows that the background is erased, so the same painting does
        // not ask for it again and the count stays exact.
        case WM_ERASEBKGND: ++received.erasures; return 1;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Reads the window's own style bit. IsWindowVisible would also depend on the parent being shown.
bool HasVisibleStyle(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

}  // namespace

// A shown main window with two laid-out controls and one child that the
// layout never recorded, standing for the web panel's window.
class MainWindowDriving : public ::testing::Test {
protected:
    void SetUp() override {
        received = Received{};
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"VrqMainWindowDrivingTest";
        // The class is not unregistered, so a second test in the same process fails to register it
        // and uses the existing one.
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, windowClass.lpszClassName, L"teste", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                 nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        auto createChild = [&] {
            return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, window, nullptr,
                                   windowClass.hInstance, nullptr);
        };
        laidOut[0] = createChild();
        laidOut[1] = createChild();
        panel = createChild();
        for (HWND control : laidOut)
            SetPropW(control, os::kLayoutProperty, &record);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
    }

    void TearDown() override {
        // Properties are to be removed before their window is destroyed.
        for (HWND control : laidOut)
            RemovePropW(control, os::kLayoutProperty);
        DestroyWindow(window);
    }

    os::WindowHandle Handle() const { return os::PortableWindow(window); }

    HWND window = nullptr;
    HWND laidOut[2] = {};
    HWND panel = nullptr;
    int record = 0;
};

TEST_F(MainWindowDriving, OnlyTheLaidOutControlsAreHidden) {
    os::HideLaidOutControls(Handle());
    EXPECT_FALSE(HasVisibleStyle(laidOut[0]));
    EXPECT_FALSE(HasVisibleStyle(laidOut[1]));
    EXPECT_TRUE(HasVisibleStyle(panel));
    EXPECT_TRUE(HasVisibleStyle(window));
}

TEST_F(MainWindowDriving, ARepaintCoversTheWholeClientAreaAndErasesIt) {
    // Clears the painting left over from showing the window, so what is measured below comes from
    // RepaintWindow alone.
    ValidateRect(window, nullptr);
    received.erasures = 0;
    os::RepaintWindow(Handle());
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_TRUE(EqualRect(&update, &client));
    // Sends the paint message at once, without a message loop; the erasure happens while it is
    // handled.
    UpdateWindow(window);
    EXPECT_EQ(received.erasures, 1);
}
