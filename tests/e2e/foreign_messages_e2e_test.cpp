// Another program on the same desktop posts VRQ's own messages and commands
// that no click produces: vrq.exe stays up, opens no box and changes nothing.
// A real click (BM_CLICK, the space bar on a button), the address box losing
// the focus and the panel's own commands still work.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "base/control_ids.h"
#include "driver_win.h"
#include "fake_webview2_record_win.h"
#include "temp_folder_win.h"

namespace {

constexpr DWORD kStepMs = 30000;
constexpr wchar_t kTypedAddress[] = L"  fivem://connect/cidade.exemplo.com:30120  ";

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class ForeignMessages : public ::testing::Test {
protected:
    void SetUp() override { SetEnvironmentVariableW(L"VRQ_API_PORT", nullptr); }

    std::wstring Log() const { return data_.File(L"vrq.log"); }

    // Waits until the control shows the text: what was posted before has been handled.
    bool WaitForText(int id, const std::wstring& text) const {
        const ULONGLONG deadline = GetTickCount64() + kStepMs;
        while (vrq_.Text(id) != text) {
            if (GetTickCount64() >= deadline) return false;
            Sleep(50);
        }
        return true;
    }

    TempFolder data_;
    VrqProcess vrq_;
};

// 1,000 each of the panel's failure and "open the panel", in the shape VRQ
// posts them and in others, and 1,000 commands of VRQ's buttons that no click
// sends: without a sender, from another control, with another code.
TEST_F(ForeignMessages, ThreeThousandPostsOpenNoBoxAndSaveClearOrStartNothing) {
    ASSERT_TRUE(vrq_.Start(data_.Path().c_str()));  // its panel never finishes starting: no failure is awaited
    vrq_.SetText(ServerEdit, kTypedAddress);
    const std::vector<std::string> logBefore = ReadLines(Log());
    ASSERT_FALSE(logBefore.empty());

    const HWND window = vrq_.Window();
    const int ids[] = {SaveButton, StartStopButton, UpdateButton, SelfTestButton, ClearButton, AutoReconnectBox};
    constexpr int kIds = sizeof ids / sizeof ids[0];
    const auto failure = static_cast<LPARAM>(static_cast<std::uint32_t>(E_FAIL));
    for (int i = 0; i < 1000; ++i) {
        PostMessageW(window, WM_APP + 43, i % 4 == 1 ? static_cast<WPARAM>(E_FAIL) : 0, i % 4 == 2 ? i : failure);
        PostMessageW(window, WM_APP + 46, 0, i % 4 == 3 ? i : 0);
        const int id = ids[i % kIds];
        const auto own = reinterpret_cast<LPARAM>(vrq_.Control(id));
        const auto other = reinterpret_cast<LPARAM>(vrq_.Control(ids[(i + 1) % kIds]));
        const struct {
            WPARAM wParam;
            LPARAM lParam;
        } forged[] = {
            {MAKEWPARAM(id, BN_CLICKED), 0},  // as the panel's commands used to come
            {MAKEWPARAM(id, BN_CLICKED), other},
            {MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(window)},
            {MAKEWPARAM(id, BN_DOUBLECLICKED), own},
            {MAKEWPARAM(id, 1 + i % 0xFFFF), own},
            {MAKEWPARAM(ServerEdit, EN_KILLFOCUS), 0},
            {MAKEWPARAM(ServerEdit, BN_CLICKED), reinterpret_cast<LPARAM>(vrq_.Control(ServerEdit))},
        };
        const auto& command = forged[i % (sizeof forged / sizeof forged[0])];
        PostMessageW(window, WM_COMMAND, command.wParam, command.lParam);
    }
    // Handled after all of them, from the same queue: a real click of another button.
    PostMessageW(vrq_.Control(CollapseButton), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitForText(CollapseButton, L"EXPANDIR"));
    vrq_.Sync();

    EXPECT_TRUE(vrq_.Running());
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(vrq_.OpenBox(), nullptr);
    EXPECT_FALSE(FileExists(data_.File(L"config.txt"))) << "saved";
    EXPECT_EQ(ReadLines(Log()), logBefore) << "cleared, started, checked or tested";
    EXPECT_EQ(vrq_.Text(StartStopButton), L"INICIAR MONITORAMENTO");
    EXPECT_EQ(vrq_.Text(ServerEdit), kTypedAddress);

    // The player's own ways still work: a click through the button's handle,
    // the space bar on a button and the address box losing the focus.
    vrq_.Click(SaveButton);
    EXPECT_TRUE(FileExists(data_.File(L"config.txt")));
    EXPECT_EQ(CountLogMessage(Log(), "Configuracao salva somente neste computador."), 1u);
    const HWND collapse = vrq_.Control(CollapseButton);
    SendMessageW(collapse, WM_KEYDOWN, VK_SPACE, 0x00390001);
    SendMessageW(collapse, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001));
    EXPECT_TRUE(WaitForText(CollapseButton, L"RECOLHER"));
    vrq_.SetText(ServerEdit, kTypedAddress);
    vrq_.LeaveEdit(ServerEdit);
    EXPECT_EQ(vrq_.Text(ServerEdit), L"cidade.exemplo.com:30120");
    EXPECT_EQ(vrq_.OpenBox(), nullptr);
    EXPECT_EQ(vrq_.Close(), 0);
}

// The panel is part of VRQ: its commands reach the buttons' operations
// directly, as their clicks do, and the page keeps them after a storm of
// foreign wake-ups of its queue.
TEST_F(ForeignMessages, ThePanelsCommandsStillRunAfterForeignWakeUps) {
    const std::string url = "http://127.0.0.1:8000/painel/cliente";
    const std::wstring script = data_.File(L"script.txt");
    std::ofstream(script.c_str(), std::ios::binary)
        << "page\tstring\t" << url << "\tready\n"
        << "page\tstring\t" << url << "\tsave\\ncidade.exemplo.com:30120\\n06:00\\n\\n00000\\n\n"
        << "page\tstring\t" << url << "\ttest\n";
    UseFakeWebView2Files(script, data_.File(L"record.txt"));
    ASSERT_TRUE(vrq_.Start(data_.Path().c_str()));
    for (int i = 0; i < 500; ++i) {
        PostMessageW(vrq_.Window(), WM_APP + 44, 0, 0);
        PostMessageW(vrq_.Window(), WM_APP + 45, 0, 0);
    }
    EXPECT_TRUE(WaitForLogMessage(Log(), "Configuracao salva somente neste computador.", kStepMs));
    EXPECT_TRUE(WaitForLogMessage(Log(), "Teste textual simulado; nenhum processo foi fechado.", kStepMs));
    EXPECT_EQ(ReadLines(data_.File(L"config.txt")).at(1), "06:00");
    vrq_.Sync();
    EXPECT_EQ(vrq_.OpenBox(), nullptr);
    EXPECT_EQ(vrq_.Close(), 0);
}

}  // namespace
