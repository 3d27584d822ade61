// The web panel of the real vrq.exe under Wine: with no WebView2 at all, and
// with the scripted stand-in whose page reports ready.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "base/control_ids.h"
#include "driver_win.h"
#include "fake_webview2_record_win.h"
#include "temp_folder_win.h"

namespace {

// How long a step may take on a busy machine; a limit, not a pace.
constexpr DWORD kStepMs = 30000;

// The client area starts at 0,0, so right and bottom are its width and height. That makes it
// directly comparable with the bounds of a child that fills the window.
RECT ClientRect(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    return r;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class Panel : public ::testing::Test {
protected:
    // The first case sets the variable in the test process and does not take it back. Without this
    // reset its port would carry over to the cases after it, which expect the page at port 8000.
    void SetUp() override { SetEnvironmentVariableW(L"VRQ_API_PORT", nullptr); }

    // Reads the file again on each call, so a caller that polls sees lines added since the last
    // look.
    std::vector<std::string> Record() const { return FakeWebView2Record(data_.File(L"record.txt")); }
    bool Recorded(const std::string& line) const { return CountRecorded(line) > 0; }
    // Compares whole lines, fields and tabs included. A caller must give the complete line, not
    // just its first field.
    std::size_t CountRecorded(const std::string& line) const {
        std::size_t count = 0;
        for (const auto& l : Record())
            count += l == line;
        return count;
    }
    // Looks at the record before it looks at the clock, so a line that is already there returns
    // true at once, and a missing one gives false after about 30 seconds.
    bool WaitForRecord(const std::string& line) const {
        const ULONGLONG deadline = GetTickCount64() + kStepMs;
        while (!Recorded(line)) {
            if (GetTickCount64() >= deadline) return false;
            Sleep(50);
        }
        return true;
    }

    // Declared before vrq_ and therefore destroyed after it: the process object goes first, then
    // the folder its files are in.
    TempFolder data_;
    VrqProcess vrq_;
};

TEST_F(Panel, WithoutAnyWebView2TheWarningNamesThePortAndTheNativeWindowStays) {
    // The port is set before the start and differs from 8000, so the warning can only name it by
    // having read the variable.
    SetEnvironmentVariableW(L"VRQ_API_PORT", L"5173");
    ASSERT_TRUE(vrq_.Start(data_.Path().c_str(), BareVrqExecutable()));
    HWND box = vrq_.WaitForBox(L"VRQ");
    ASSERT_NE(box, nullptr) << "no warning about the panel";
    EXPECT_EQ(vrq_.BoxText(box),
              L"N\u00E3o foi poss\u00EDvel abrir o painel. Confira o WebView2 Runtime e se a API desta vers\u00E3o "
              L"est\u00E1 rodando na porta 5173.");
    vrq_.Answer(box, IDOK);

    const auto children = vrq_.Children();
    // The same 23 controls that the next case counts after leaving out the web view's window.
    EXPECT_EQ(children.size(), 23u);
    for (const auto& child : children)
        EXPECT_TRUE(child.style & WS_VISIBLE) << "control " << child.id;
    // A working button shows that the native window is still in use after the warning, not just
    // drawn.
    vrq_.Click(CollapseButton);
    EXPECT_EQ(vrq_.Text(CollapseButton), L"EXPANDIR");
    EXPECT_EQ(vrq_.WaitForBox(L"VRQ", 0), nullptr) << "the warning comes once";
    EXPECT_EQ(vrq_.Close(), 0);
}

TEST_F(Panel, TheReadyPageReplacesTheNativeControlsAndFollowsTheWindowSize) {
    const std::wstring script = data_.File(L"script.txt");
    // The script has to be complete before the start. The unnamed stream is destroyed at the end
    // of this statement, which flushes and closes the file.
    std::ofstream(script.c_str(), std::ios::binary) << "page\tstring\thttp://127.0.0.1:8000/painel/cliente\tready\n";
    UseFakeWebView2Files(script, data_.File(L"record.txt"));
    ASSERT_TRUE(vrq_.Start(data_.Path().c_str()));
    ASSERT_TRUE(WaitForRecord("script done"));
    vrq_.Sync();
    EXPECT_TRUE(Recorded("navigate\thttp://127.0.0.1:8000/painel/cliente"));
    EXPECT_TRUE(Recorded("visible\t1"));

    // The full state went to the page right after ready.
    bool fullState = false;
    // rfind with position 0 finds the text only at the start of the line. The state must therefore
    // open with monitoring false and carry a config object somewhere after it.
    for (const auto& line : Record())
        fullState |= line.rfind("post-json\t{\"monitoring\":false,", 0) == 0 && line.find(",\"config\":{") != line.npos;
    EXPECT_TRUE(fullState);

    // Asks for the children anew on each call, so the rectangle is the current one after a resize.
    // Without a web view window it returns an empty ChildInfo, which the check of the handle below
    // turns into a failure.
    auto view = [&] {
        for (const auto& child : vrq_.Children())
            if (child.className == L"VRQFakeWebView") return child;
        return ChildInfo{};
    };
    // Taken before the resize: the rectangles kept here are what the controls are compared with
    // afterwards, matched by window handle.
    std::vector<ChildInfo> natives;
    for (const auto& child : vrq_.Children())
        if (child.className != L"VRQFakeWebView") natives.push_back(child);
    ASSERT_EQ(natives.size(), 23u);
    for (const auto& child : natives)
        EXPECT_FALSE(child.style & WS_VISIBLE) << "control " << child.id;
    ASSERT_NE(view().handle, nullptr);
    EXPECT_TRUE(view().style & WS_VISIBLE);
    EXPECT_TRUE(SameRect(view().rect, ClientRect(vrq_.Window())));

    // SWP_NOMOVE makes the two zeros meaningless. 1000 by 900 is the size with frame and caption,
    // so the view is compared with the client area and not with these numbers.
    SetWindowPos(vrq_.Window(), nullptr, 0, 0, 1000, 900, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    vrq_.Sync();
    EXPECT_TRUE(SameRect(view().rect, ClientRect(vrq_.Window())));
    const auto after = vrq_.Children();
    for (const auto& before : natives)
        for (const auto& now : after)
            if (now.handle == before.handle) {
                EXPECT_TRUE(SameRect(now.rect, before.rect)) << "control " << before.id;
            }

    EXPECT_EQ(vrq_.WaitForBox(L"VRQ", 0), nullptr);
    EXPECT_EQ(vrq_.Close(), 0);
    EXPECT_EQ(Record().back(), "close");
}

// The page's "clear" and "start" open their boxes from the window's own loop,
// never inside the web view's callback, one after the other in the page's
// order; each command's state message follows it.
TEST_F(Panel, ThePagesClearAndStartAskFromTheWindowsLoopInTheirOrder) {
    const std::string url = "http://127.0.0.1:8000/painel/cliente";
    const std::wstring script = data_.File(L"script.txt");
    std::ofstream(script.c_str(), std::ios::binary)
        << "page\tstring\t" << url << "\tready\n"
        << "page\tstring\t" << url << "\tclear\n"
        << "page\tstring\t" << url << "\tstart\\ncidade.exemplo.com:30120\\n\\n\\n10000\\n\n";
    UseFakeWebView2Files(script, data_.File(L"record.txt"));
    ASSERT_TRUE(vrq_.Start(data_.Path().c_str()));
    const std::wstring log = data_.File(L"vrq.log");

    HWND clearBox = vrq_.WaitForBox(L"VRQ - Confirmar limpeza", kStepMs);
    ASSERT_NE(clearBox, nullptr);
    // The handled line is written when the host's callback returns. The three are for ready, clear
    // and start; a box still open inside the clear's callback would hold its line back and leave
    // at most two.
    EXPECT_EQ(CountRecorded("page-message-handled\tstring"), 3u) << "a box opened inside a callback";
    EXPECT_EQ(vrq_.WaitForBox(L"VRQ - Permissao", 0), nullptr) << "the start did not wait for the clear";
    vrq_.Answer(clearBox, IDYES);
    EXPECT_EQ(ReadBytes(log), "");

    HWND startBox = vrq_.WaitForBox(L"VRQ - Permissao", kStepMs);
    ASSERT_NE(startBox, nullptr);
    vrq_.Answer(startBox, IDYES);
    EXPECT_TRUE(WaitForLogMessage(log, "Monitoramento e reconexao automatica ativados.", kStepMs));
    EXPECT_EQ(vrq_.Text(StartStopButton), L"PARAR MONITORAMENTO");

    // After the last page message: the clear's state with the emptied log, then the start's.
    const auto record = Record();
    // Starting at this line leaves out the state that was posted after ready, which also has
    // monitoring false.
    auto position = std::find(record.begin(), record.end(), "script done");
    ASSERT_NE(position, record.end());
    // The closing brace in the searched text means that logs is the last key of the state and
    // holds an empty string.
    position = std::find_if(position, record.end(), [](const std::string& line) {
        return line.rfind("post-json\t{\"monitoring\":false,", 0) == 0 && line.find(",\"logs\":\"\"}") != line.npos;
    });
    EXPECT_NE(position, record.end()) << "no state after the clear";
    // Searches on from the clear's state, so a start state posted before it does not count.
    EXPECT_NE(
        std::find_if(position, record.end(),
                     [](const std::string& line) { return line.rfind("post-json\t{\"monitoring\":true,", 0) == 0; }),
        record.end())
        << "no state after the start";
    EXPECT_EQ(vrq_.Close(), 0);
}

}  // namespace
