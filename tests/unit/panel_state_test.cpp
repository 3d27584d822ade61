/*
 * Checks what the panel page is sent: PushPanelState, PanelTick and HandlePanelCommand turn
 * monitorSession, the simulated controls and the process list into a JSON message, which the tests
 * read back from sim::PanelMessages. Nothing goes out until the page has said "ready"; the other
 * message tests set panelShown directly instead. A notice goes out in one message and is then
 * cleared, and a full push adds the form's settings. The last test covers EscapeJsonString by
 * itself.
 */
#include "panel/panel_state.h"

#include <string>

#include "base/control_ids.h"
#include "notify/discord_webhook.h"
#include "panel/json_string.h"
#include "panel/panel_bridge.h"
#include "panel/panel_tick.h"
#include "sim_fixture.h"

namespace {

constexpr auto kMainWindow = os::WindowHandle{0x5150};
// Before any monitoring run, at the simulated machine's fixed local time.
const std::wstring kNoHistory =
    L"\"history\":{\"now\":\"2025-03-07T09:05:03-03:00\",\"period\":0,\"entries\":[],\"attempts\":0,\"limit\":3}";

// The text of a key of the state message up to the next comma or brace (numbers and booleans).
std::wstring Field(const std::wstring& json, const std::wstring& key) {
    // Taking the quotes and the colon into the marker keeps log text from matching: a quote in the
    // log is escaped, so a backslash stands before the one that would close the key. A string
    // value that holds a comma would be cut short here.
    const std::wstring marker = L"\"" + key + L"\":";
    const std::size_t start = json.find(marker);
    if (start == std::wstring::npos) return L"<missing>";
    const std::size_t from = start + marker.size();
    return json.substr(from, json.find_first_of(L",}", from) - from);
}

}  // namespace

class PanelStateTest : public SimTest {
protected:
    // Opens the way for messages without sending one, as "ready" does, so a test's first message
    // is its own.
    static void ShowPanel() { monitorSession.panelShown = true; }

    // Call it only once a message has gone out: back() on an empty list is undefined.
    static const std::wstring& LastMessage() { return sim::PanelMessages().back(); }
};

TEST_F(PanelStateTest, NothingGoesOutBeforeReadyAndAPendingNoticeWaitsForIt) {
    monitorSession.panelNotice = L"aviso";
    // None of these three ways to a message may send before "ready", nor use up the notice while
    // nothing receives it.
    PanelTick();
    PushPanelState(true);
    HandlePanelCommand(kMainWindow, L"update");
    EXPECT_TRUE(sim::PanelMessages().empty());
    EXPECT_EQ(monitorSession.panelNotice, L"aviso");

    HandlePanelCommand(kMainWindow, L"ready");
    ASSERT_EQ(sim::PanelMessages().size(), 1u);
    EXPECT_NE(LastMessage().find(L",\"notice\":\"aviso\","), std::wstring::npos);
    EXPECT_EQ(monitorSession.panelNotice, L"");
    PanelTick();
    ASSERT_EQ(sim::PanelMessages().size(), 2u);
    EXPECT_NE(LastMessage().find(L",\"notice\":\"\","), std::wstring::npos);
}

TEST_F(PanelStateTest, TheFullStateIsTheFixedFragmentsWithTheFormAsTypedAndNoWebhook) {
    ShowPanel();
    monitorSession.reconnectSuspended = true;
    monitorSession.panelNotice = L"Confira";
    sim::AddProcess(L"FiveM.exe");
    sim::ControlState(LogBox).text = L"[x] a\tb \"c\" d\\e\r\n";
    // The spaces at both ends must reach the page: the field goes out as typed, not trimmed.
    sim::ControlState(ServerEdit).text = L" fivem://connect/Host:30120 ";
    sim::ControlState(Restart1Edit).text = L"06:00";
    sim::ControlState(Restart2Edit).text = L"";
    sim::ControlState(AutoReconnectBox).checked = true;
    sim::ControlState(OpenSteamBox).checked = true;
    sim::ControlState(BrasiliaBox).checked = true;
    sim::ControlState(WebhookEdit).text = WebhookUrlPrefix() + L"1/segredo";

    // The full push comes first and takes the notice with it; the second message differs by its
    // empty notice and by having no "config".
    PushPanelState(true);
    PushPanelState(false);

    ASSERT_EQ(sim::PanelMessages().size(), 2u);
    EXPECT_EQ(sim::PanelMessages()[0],
              L"{\"monitoring\":false,\"suspended\":true,\"fivem\":true,\"waitingCity\":false,\"seconds\":0,\"notice\":"
              L"\"Confira\","
              L"\"logs\":\"[x] a\\tb \\\"c\\\" d\\\\e\\r\\n\"," + kNoHistory +
              L",\"config\":{\"server\":\" fivem://connect/Host:30120 \",\"first\":\"06:00\",\"second\":\"\","
              L"\"autoReconnect\":true,\"discord\":false,\"steam\":true,\"noRestart\":false,\"brasilia\":true}}");
    EXPECT_EQ(
        sim::PanelMessages()[1],
        L"{\"monitoring\":false,\"suspended\":true,\"fivem\":true,\"waitingCity\":false,\"seconds\":0,\"notice\":\"\","
        L"\"logs\":\"[x] a\\tb \\\"c\\\" d\\\\e\\r\\n\"," + kNoHistory + L"}");
    for (const std::wstring& message : sim::PanelMessages())
        EXPECT_EQ(message.find(L"segredo"), std::wstring::npos);
}

// Unlike the monitor's presence rule, the launcher still counts once the game was seen.
TEST_F(PanelStateTest, FiveMCountsTheLauncherAndTheGameButNothingElse) {
    struct Case {
        const wchar_t* process;
        bool gtaSeen;
        const wchar_t* fivem;
    };
    const Case cases[] = {
        {nullptr, false, L"false"},
        {L"FiveM.exe", false, L"true"},
        {L"FiveM.exe", true, L"true"},
        {L"FiveM_b2699_GTAProcess.exe", false, L"true"},
        {L"FiveM_b2699_GTAProcess.exe", true, L"true"},
        {L"GTA5.exe", false, L"false"},
    };
    ShowPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gtaSeen ? "after the game was seen" : "before the game was seen");
        monitorSession.monitoringActive = true;
        monitorSession.gtaSeen = c.gtaSeen;
        const std::uint32_t id = c.process ? sim::AddProcess(c.process) : 0;
        PanelTick();
        EXPECT_EQ(Field(LastMessage(), L"fivem"), c.fivem) << (c.process ? ToUtf8(c.process) : "none");
        // Removed before the next row, or this process would still answer for it.
        sim::RemoveProcess(id);
    }
}

TEST_F(PanelStateTest, SecondsCountFromThePanelStartOnlyWhileMonitoring) {
    struct Case {
        bool monitoring;
        std::uint64_t elapsedMs;
        const wchar_t* seconds;
    };
    // Milliseconds are divided and cut, not rounded: 61999 gives 61. The last row is 4294972296
    // ms, so 4294972 s; a difference kept in 32 bits would give 5.
    const Case cases[] = {
        {true, 0, L"0"},      {true, 999, L"0"},
        {true, 1000, L"1"},   {true, 61999, L"61"},
        {false, 61999, L"0"}, {true, 0x1'0000'0000ull + 5000, L"4294972"},  // past the 32-bit wrap
    };
    ShowPanel();
    sim::AddProcess(L"FiveM.exe");
    for (const Case& c : cases) {
        monitorSession.monitoringActive = c.monitoring;
        monitorSession.panelStartTick = 7'000'000;
        sim::SetTick(7'000'000 + c.elapsedMs);
        PanelTick();
        EXPECT_EQ(Field(LastMessage(), L"seconds"), c.seconds) << c.elapsedMs;
        EXPECT_EQ(Field(LastMessage(), L"monitoring"), c.monitoring ? L"true" : L"false");
        EXPECT_EQ(Field(LastMessage(), L"fivem"), L"true");
    }
}

TEST_F(PanelStateTest, OnlyTheLast12000UnitsOfTheLogGoOut) {
    ShowPanel();
    std::wstring log;
    for (int i = 0; i < 20000; ++i)
        log += static_cast<wchar_t>(L'a' + i % 26);
    // One unit over the limit loses its first unit, and a log exactly at the limit loses none. The
    // letters repeat every 26 units, so a tail that began one unit off would not compare equal.
    for (const std::size_t length : {std::size_t{20000}, std::size_t{12001}, std::size_t{12000}, std::size_t{5}}) {
        const std::wstring box = log.substr(0, length);
        sim::ControlState(LogBox).text = box;
        PanelTick();
        const std::wstring expected = box.size() > 12000 ? box.substr(box.size() - 12000) : box;
        const std::size_t from = LastMessage().find(L",\"logs\":");
        EXPECT_EQ(LastMessage().substr(from, LastMessage().find(L",\"history\":") - from),
                  L",\"logs\":\"" + expected + L"\"")
            << length;
    }
}

TEST(EscapeJsonString, EscapesFiveCharactersDropsOtherControlsAndCopiesTheRest) {
    struct Case {
        std::wstring text;
        std::wstring json;
    };
    // The text with the NUL needs its explicit length of 3, or it would end there. The "c" stands
    // in a literal of its own because a hex escape takes in all the hex digits that follow, and
    // \x1Fc would be one character. DEL, at 0x7F, is kept, unlike the lower controls dropped here.
    const Case cases[] = {
        {L"", L"\"\""},
        {L"a\tb", L"\"a\\tb\""},
        {L"linha\r\n", L"\"linha\\r\\n\""},
        {L"diz \"oi\"", L"\"diz \\\"oi\\\"\""},
        {L"C:\\VRQ", L"\"C:\\\\VRQ\""},
        {std::wstring(L"a\0b", 3) + L"\x01\x08\x0B\x0C\x1F" + L"c", L"\"abc\""},
        {L" \x7F", L"\" \x7F\""},
        {L"endere\u00E7o \u4E2D \U0001F600", L"\"endere\u00E7o \u4E2D \U0001F600\""},
        {L"/<\u2028>", L"\"/<\u2028>\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeJsonString(c.text), c.json) << ToUtf8(c.text);
}
