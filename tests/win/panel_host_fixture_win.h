// Windows only: a window wired to the panel host as VRQ's main window is, and
// the means to drive the scripted WebView2 stand-in from the same process.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "fake_webview2_record_win.h"
#include "os/main_window_handle_win.h"
#include "os/native_handles_win.h"
#include "panel/panel_command_queue.h"
#include "panel/panel_failure.h"
#include "panel/panel_host_win.h"
#include "panel_doubles_win.h"
#include "temp_folder_win.h"

inline const std::string kPanelUrl = "http://127.0.0.1:5173/painel/cliente";
inline const std::wstring kFailureText =
    L"N\u00E3o foi poss\u00EDvel abrir o painel. Confira o WebView2 Runtime e se a API desta vers\u00E3o "
    L"est\u00E1 rodando na porta 5173.";

// The HRESULTs the failure messages carried, in their order.
inline std::vector<HRESULT>& PanelFailures() {
    static std::vector<HRESULT> failures;
    return failures;
}

// The window VRQ's main window would be, reduced to the panel's wiring.
inline LRESULT CALLBACK PanelWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // SetWindowPos on this thread delivers WM_SIZE before it returns, so a test can check the
        // new bounds without pumping.
        case WM_SIZE: ResizePanel(window); return 0;
        case kPanelFailureMessage:
            // The cast keeps the low 32 bits, so 0x80004005 equals E_FAIL whether or not the
            // sender sign-extended it into the 64-bit lParam.
            PanelFailures().push_back(static_cast<HRESULT>(lParam));
            ReceivePanelFailure(static_cast<std::uintptr_t>(lParam));
            return 0;
        case kPanelCommandMessage: RunWaitingPanelMessages(os::PortableWindow(window)); return 0;
        // Runs inside DestroyWindow, so the panel is already closed when that call returns to the
        // test.
        case WM_DESTROY: ClosePanel(); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

inline HWND CreatePanelWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PanelWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VRQPanelHostTest";
    // Fails harmlessly if an earlier case in this process registered the class; the window then
    // uses that identical registration.
    RegisterClassW(&windowClass);
    // 800 x 700 is the outer size and the window stays hidden. The client area is smaller, so
    // tests take it from ClientBounds.
    return CreateWindowExW(0, windowClass.lpszClassName, L"VRQ", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 800, 700,
                           nullptr, nullptr, windowClass.hInstance, nullptr);
}

inline std::string Hex(const void* pointer) {
    char text[32];
    snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(pointer)));
    return text;
}

inline std::string ClientBounds(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    return "bounds\t" + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

class PanelHost : public ::testing::Test {
protected:
    void SetUp() override {
        // The host's pointers start empty whatever an earlier case of this process left.
        ClosePanel();
        PanelFailures().clear();
        // The same port stands in kPanelUrl and kFailureText, which tests compare character for
        // character.
        SetEnvironmentVariableW(L"VRQ_API_PORT", L"5173");
        UseFakeWebView2Files(folder_.File(L"script.txt"), folder_.File(L"record.txt"));
        window_ = CreatePanelWindow();
        ASSERT_NE(window_, nullptr);
        os::SetMainWindowHandle(window_);
    }
    void TearDown() override {
        // Some tests destroy the window themselves. Otherwise this closes the panel while folder_
        // still exists.
        if (IsWindow(window_)) DestroyWindow(window_);
    }

    // Writes the script, opens the panel and lets it run until the fake says it is done.
    void Open(const std::vector<std::string>& script) {
        OpenWithoutWaiting(script);
        // A fatal assertion leaves only this function, so after a timeout the test body still goes
        // on.
        ASSERT_TRUE(PumpUntilRecorded("script done")) << Joined();
    }
    void OpenWithoutWaiting(const std::vector<std::string>& script) {
        std::ofstream out(folder_.File(L"script.txt").c_str(), std::ios::binary);
        for (const auto& line : script)
            out << line << "\n";
        out.close();
        openDesktopPanel(window_, folder_.File(L"WebView2"));
    }

    // One page action (a "page ..." line of the script) now, handled to its end.
    void Page(const std::wstring& action) {
        using PageFunction = void (*)(const wchar_t*);
        // GetModuleHandleW finds the loader only if it is already loaded, so the panel must have
        // been opened first.
        const auto page = reinterpret_cast<PageFunction>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"WebView2Loader.dll"), "FakeWebView2Page")));
        ASSERT_NE(page, nullptr) << "the fake loader is not loaded";
        // The record keeps earlier "page done" lines: with two there already, this action is
        // finished at the third.
        const std::size_t before = Count("page done");
        page(action.c_str());
        ASSERT_TRUE(PumpUntil([&] { return Count("page done") > before; }));
    }

    template <typename Condition>
    bool PumpUntil(Condition done) {
        // A bound on a wait, not a measurement: the fake answers through this queue.
        const ULONGLONG deadline = GetTickCount64() + 20000;
        while (GetTickCount64() < deadline) {
            Drain();
            if (done()) {
                // Handles what the last step posted, such as waiting panel commands, before the
                // test looks at the results.
                Drain();
                return true;
            }
            Sleep(5);
        }
        return false;
    }
    bool PumpUntilRecorded(const std::string& line) {
        return PumpUntil([&] { return Count(line) > 0; });
    }
    // Counts whole-line matches and reads the record file afresh, so lines added since the last
    // call are seen.
    std::size_t Count(const std::string& line) const {
        const auto r = Record();
        return static_cast<std::size_t>(std::count(r.begin(), r.end(), line));
    }
    static void Drain() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    std::vector<std::string> Record() const { return FakeWebView2Record(folder_.File(L"record.txt")); }
    std::vector<std::string> RecordStartingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& line : Record())
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        return found;
    }
    std::string Joined() const {
        std::string all;
        for (const auto& line : Record())
            all += line + "\n";
        return all;
    }
    std::vector<std::wstring> Commands() const {
        std::vector<std::wstring> texts;
        for (const auto& call : PanelCommandCalls()) {
            // Not fatal: a call with the wrong window fails the test, yet its text is still
            // returned.
            EXPECT_EQ(call.window, os::PortableWindow(window_));
            texts.push_back(call.text);
        }
        return texts;
    }

    TempFolder folder_;
    HWND window_ = nullptr;
};
