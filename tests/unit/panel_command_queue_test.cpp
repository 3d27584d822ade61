// The page's messages between the web view's callback and the panel commands:
// what may open a modal box runs from the window's own loop, in the page's order.
#include <string>
#include <vector>

#include "base/activity_log.h"
#include "engine_fixture.h"
#include "panel/panel_command_queue.h"
#include "panel/panel_options.h"
#include "panel_buttons.h"

namespace {

constexpr auto kMainWindow = os::WindowHandle{0x5150};
// Forms with the first box (automatic reconnection) alone checked, and with none.
const std::wstring kStartWithReconnect =
    L"start\nhost:30120\n\n\n1" + std::wstring(kPanelOptionBoxes.size() - 1, L'0') + L"\n";
const std::wstring kSaveWithoutBoxes = L"save\nhost:30120\n\n\n" + std::wstring(kPanelOptionBoxes.size(), L'0') + L"\n";

// The wake-ups the window was sent (the update check's own messages aside).
std::size_t TakeWakeUps() {
    std::size_t count = 0;
    for (const auto& [message, value] : sim::TakePostedMessages()) {
        EXPECT_EQ(value, 0u);
        count += message == kPanelCommandMessage;
    }
    return count;
}

bool ShowsMonitoring(const std::wstring& state, bool on) {
    return state.rfind(on ? L"{\"monitoring\":true," : L"{\"monitoring\":false,", 0) == 0;
}

}  // namespace

// The page has reported ready, and the window runs the commands it is sent as its buttons would.
class PanelMessageQueue : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RecordPanelButtons();
        monitorSession.panelShown = true;
    }
};

TEST_F(PanelMessageQueue, StartAndClearRunFromTheWindowsLoopAfterTheCallbackReturned) {
    struct Case {
        const wchar_t* message;
        int button;
        const wchar_t* caption;
    };
    const Case cases[] = {
        {kStartWithReconnect.c_str(), StartStopButton, L"VRQ - Permissao"},
        {L"clear", ClearButton, L"VRQ - Confirmar limpeza"},
        {L"clear\nextra", ClearButton, L"VRQ - Confirmar limpeza"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.message));
        SetUp();
        LogActivity(L"linha");
        ReceivePanelMessage(kMainWindow, c.message);
        EXPECT_TRUE(PressedButtons().empty());
        EXPECT_TRUE(sim::ShownBoxes().empty());
        EXPECT_TRUE(sim::PanelMessages().empty());
        EXPECT_EQ(TakeWakeUps(), 1u);

        sim::QueueAnswer(os::BoxAnswer::Yes);
        RunWaitingPanelMessages(kMainWindow);
        EXPECT_EQ(PressedButtons(), std::vector<int>{c.button});
        ASSERT_EQ(sim::ShownBoxes().size(), 1u);
        EXPECT_EQ(sim::ShownBoxes()[0].caption, c.caption);
        // The state message follows the command, as it did inside the callback.
        ASSERT_EQ(sim::PanelMessages().size(), 1u);
        const std::wstring& state = sim::PanelMessages()[0];
        if (c.button == StartStopButton) {
            EXPECT_TRUE(monitorSession.monitoringActive);
            EXPECT_TRUE(ShowsMonitoring(state, true));
        } else {
            EXPECT_EQ(sim::ControlState(LogBox).text, L"");
            EXPECT_NE(state.find(L",\"logs\":\"\"}"), std::wstring::npos);
        }
        RunWaitingPanelMessages(kMainWindow);  // nothing runs twice
        EXPECT_EQ(sim::PanelMessages().size(), 1u);
    }
}

TEST_F(PanelMessageQueue, OtherMessagesRunAtOnceWhileNothingWaits) {
    struct Case {
        const wchar_t* message;
        std::vector<int> sent;
        int shown;  // requests to make the page visible
    };
    const Case cases[] = {
        {L"test", {SelfTestButton}, 0},
        {kSaveWithoutBoxes.c_str(), {SaveButton}, 0},
        {L"stop", {}, 0},
        {L"ready", {}, 1},
        {L"ready\n", {}, 0},  // a command to the panel, but not exactly "ready"
        {L"start\r", {}, 0},
        {L"clearance", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.message));
        SetUp();
        ReceivePanelMessage(kMainWindow, c.message);
        EXPECT_EQ(PressedButtons(), c.sent);
        EXPECT_EQ(sim::PanelMessages().size(), 1u);
        EXPECT_EQ(sim::PanelShowRequests(), c.shown);
        EXPECT_EQ(TakeWakeUps(), 0u);
    }
}

TEST_F(PanelMessageQueue, MessagesAfterAWaitingCommandKeepThePagesOrder) {
    for (const wchar_t* message : {L"clear", L"test", L"ready", L"stop", kStartWithReconnect.c_str(), L"stop"})
        ReceivePanelMessage(kMainWindow, message);
    EXPECT_TRUE(PressedButtons().empty());
    EXPECT_TRUE(sim::PanelMessages().empty());
    EXPECT_EQ(sim::PanelShowRequests(), 0);
    EXPECT_EQ(TakeWakeUps(), 1u);  // one wake-up for the whole queue

    sim::QueueAnswer(os::BoxAnswer::Yes);  // clear
    sim::QueueAnswer(os::BoxAnswer::Yes);  // start
    RunWaitingPanelMessages(kMainWindow);
    // The first stop came while monitoring was off; the second after the start.
    EXPECT_EQ(PressedButtons(), (std::vector<int>{ClearButton, SelfTestButton, StartStopButton, StartStopButton}));
    EXPECT_EQ(sim::PanelShowRequests(), 1);
    EXPECT_FALSE(monitorSession.monitoringActive);
    const std::vector<std::wstring>& states = sim::PanelMessages();
    ASSERT_EQ(states.size(), 6u);
    EXPECT_NE(states[2].find(L",\"config\":{"), std::wstring::npos);  // ready's full state
    EXPECT_TRUE(ShowsMonitoring(states[4], true));
    EXPECT_TRUE(ShowsMonitoring(states[5], false));

    ReceivePanelMessage(kMainWindow, L"test");  // the queue is empty again: at once
    EXPECT_EQ(sim::PanelMessages().size(), 7u);
}

// A modal box runs the window's loop, which may deliver the page's next message
// and the window's wake-up before the box is answered.
TEST_F(PanelMessageQueue, AMessageArrivingWhileAQueuedCommandRunsWaitsForIt) {
    bool nested = false;
    RecordPanelButtons([&](int id) {
        if (id == StartStopButton && !nested) {
            nested = true;
            ReceivePanelMessage(kMainWindow, L"stop");
            RunWaitingPanelMessages(kMainWindow);
            EXPECT_EQ(PressedButtons().size(), 1u) << "the stop ran inside the start";
        }
        RunButtonCommand(id);
    });
    sim::QueueAnswer(os::BoxAnswer::Yes);
    ReceivePanelMessage(kMainWindow, kStartWithReconnect);
    RunWaitingPanelMessages(kMainWindow);
    EXPECT_EQ(PressedButtons(), (std::vector<int>{StartStopButton, StartStopButton}));
    EXPECT_FALSE(monitorSession.monitoringActive);
    ASSERT_EQ(sim::PanelMessages().size(), 2u);
    EXPECT_TRUE(ShowsMonitoring(sim::PanelMessages()[0], true));
    EXPECT_EQ(TakeWakeUps(), 1u);
}

TEST_F(PanelMessageQueue, AWakeUpFromElsewhereRunsOnlyWhatWaits) {
    RunWaitingPanelMessages(kMainWindow);
    EXPECT_TRUE(PressedButtons().empty());
    EXPECT_TRUE(sim::PanelMessages().empty());
}

TEST_F(PanelMessageQueue, AWindowThatCannotBeToldHoldsNothingBack) {
    sim::RefusePostedMessages(true);
    ReceivePanelMessage(kMainWindow, L"clear");
    sim::RefusePostedMessages(false);
    RunWaitingPanelMessages(kMainWindow);
    EXPECT_TRUE(PressedButtons().empty());
    ReceivePanelMessage(kMainWindow, L"test");
    EXPECT_EQ(PressedButtons(), std::vector<int>{SelfTestButton});
}
