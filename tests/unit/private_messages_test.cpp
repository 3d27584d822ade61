// VRQ's own window messages and its boxes: a message acts only in the shape
// VRQ posts it and while VRQ awaits it, and no box ever opens inside another;
// what needs a box waits for the open one to close.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/private_messages.h"
#include "base/activity_log.h"
#include "base/one_box.h"
#include "engine_fixture.h"
#include "notify/update_check.h"
#include "notify/update_results.h"
#include "panel/panel_command_queue.h"
#include "panel/panel_failure.h"
#include "panel_buttons.h"

namespace {

using Posts = std::vector<std::pair<unsigned, std::uintptr_t>>;

constexpr auto kMainWindow = os::WindowHandle{0x5150};
constexpr std::uintptr_t kFailure = 0x80004005;  // E_FAIL
constexpr wchar_t kOpenBox[] = L"VRQ - aberta";

// Runs what happens while one of VRQ's boxes is open, inside its message loop.
void WithABoxOpen(std::function<void()> meanwhile) {
    sim::WhileNextBoxIsOpen(std::move(meanwhile));
    ShowOnlyBox(L"uma caixa", kOpenBox, os::BoxStyle::WarningOk);
}

std::vector<std::wstring> Captions() {
    std::vector<std::wstring> captions;
    for (const sim::ShownBox& box : sim::ShownBoxes())
        captions.push_back(box.caption);
    return captions;
}

}  // namespace

TEST(HasPostedShape, OnlyTheShapeVrqPostsEachMessageWith) {
    struct Case {
        unsigned message;
        std::uintptr_t wParam;
        std::uintptr_t lParam;
        bool posted;
    };
    const Case cases[] = {
        {kUpdateResultMessage, 0, 1, true},
        {kUpdateResultMessage, 0, ~std::uintptr_t{0}, true},  // a token names a result or nothing
        {kUpdateResultMessage, 0, 0, false},
        {kUpdateResultMessage, 1, 1, false},
        {kPanelFailureMessage, 0, 0x80004005, true},
        {kPanelFailureMessage, 0, 0x80000000, true},
        {kPanelFailureMessage, 0, 0xFFFFFFFF, true},
        {kPanelFailureMessage, 0, 0x7FFFFFFF, false},  // a success code
        {kPanelFailureMessage, 0, 0, false},
        {kPanelFailureMessage, 0, 0x1'8000'4005, false},
        {kPanelFailureMessage, 0x80004005, 0, false},  // the HRESULT travels in lParam
        {kPanelCommandMessage, 0, 0, true},
        {kPanelCommandMessage, 0, 1, false},
        {kPanelCommandMessage, 7, 0, false},
        {kLogoLoadedMessage, 0, 0, true},
        {kLogoLoadedMessage, 0, 45, false},
        {kOpenPanelMessage, 0, 0, true},
        {kOpenPanelMessage, 1, 0, false},
        {kOpenPanelMessage, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.message - 0x8000) + " " + std::to_string(c.wParam) + " " +
                     std::to_string(c.lParam));
        EXPECT_TRUE(IsPrivateMessage(c.message));
        EXPECT_EQ(HasPostedShape(c.message, c.wParam, c.lParam), c.posted);
    }
    for (unsigned other : {0x8000u + 41, 0x8000u + 47, 0x0111u /* WM_COMMAND */, 0x8000u})
        EXPECT_FALSE(IsPrivateMessage(other)) << other;
}

class OneBoxTest : public EngineTest {
protected:
    // The panel's warning names the port, which is read once per process: the
    // same value as PanelPortTest's, so that both hold in one process.
    void SetUp() override {
        EngineTest::SetUp();
        sim::SetEnvironmentVariable(L"VRQ_API_PORT", L"5173");
    }
};

TEST_F(OneBoxTest, ABoxAskedForWhileOneIsOpenGetsNone) {
    std::optional<os::BoxAnswer> inner = os::BoxAnswer::Yes;
    bool openInside = false;
    sim::QueueAnswer(os::BoxAnswer::Yes);
    sim::WhileNextBoxIsOpen([&] {
        openInside = IsBoxOpen();
        inner = ShowOnlyBox(L"outra", L"VRQ - outra", os::BoxStyle::QuestionYesNoDefaultNo);
    });
    EXPECT_EQ(ShowOnlyBox(L"uma", kOpenBox, os::BoxStyle::InformationYesNo), os::BoxAnswer::Yes);
    EXPECT_TRUE(openInside);
    EXPECT_EQ(inner, std::nullopt);
    EXPECT_EQ(Captions(), std::vector<std::wstring>{kOpenBox});
    EXPECT_FALSE(IsBoxOpen());
    EXPECT_EQ(ShowOnlyBox(L"depois", L"VRQ - depois", os::BoxStyle::WarningOk), os::BoxAnswer::Ok);
    EXPECT_EQ(sim::ShownBoxes().size(), 2u);
}

TEST_F(OneBoxTest, WhatWaitsForTheBoxIsPostedOnceWhenItCloses) {
    PostWhenNoBoxIsOpen(kPanelCommandMessage, 0);  // no box: at once
    EXPECT_EQ(sim::TakePostedMessages(), (Posts{{kPanelCommandMessage, 0}}));
    WithABoxOpen([] {
        for (int i = 0; i < 3; ++i) {
            PostWhenNoBoxIsOpen(kPanelCommandMessage, 0);
            PostWhenNoBoxIsOpen(kUpdateResultMessage, 7);
        }
        PostWhenNoBoxIsOpen(kUpdateResultMessage, 8);
        EXPECT_TRUE(sim::TakePostedMessages().empty());
    });
    EXPECT_EQ(sim::TakePostedMessages(),
              (Posts{{kPanelCommandMessage, 0}, {kUpdateResultMessage, 7}, {kUpdateResultMessage, 8}}));
    WithABoxOpen([] {});
    EXPECT_TRUE(sim::TakePostedMessages().empty());  // nothing is posted twice
}

// Asked for while another box is open, a start and a clear are dropped whole.
TEST_F(OneBoxTest, AStartOrAClearInsideAnotherBoxIsDropped) {
    LogActivity(L"linha");
    const std::wstring logBefore = sim::ControlState(LogBox).text;
    sim::ControlState(AutoReconnectBox).checked = true;
    sim::QueueAnswer(os::BoxAnswer::Yes);  // for the open box; none reaches the others
    WithABoxOpen([] {
        ToggleMonitoring();
        ClearActivityLog();
    });
    EXPECT_FALSE(monitorSession.monitoringActive);
    EXPECT_EQ(sim::ControlState(LogBox).text, logBefore);
    EXPECT_EQ(FileLines(L"vrq.log").size(), 1u);
    EXPECT_EQ(Captions(), std::vector<std::wstring>{kOpenBox});
}

// A message that another program posts while a real failure is awaited is
// taken for it; one that no failure preceded shows nothing.
TEST_F(OneBoxTest, ThePanelWarningAnswersOnlyAReportedFailureAndOnceForSeveral) {
    for (int i = 0; i < 100; ++i)
        ReceivePanelFailure(kFailure);
    EXPECT_TRUE(sim::ShownBoxes().empty());

    ReportPanelFailure(0x80004005);
    ReportPanelFailure(0x80070002);
    EXPECT_EQ(sim::TakePostedMessages(),
              (Posts{{kPanelFailureMessage, 0x80004005}, {kPanelFailureMessage, 0x80070002}}));
    ReceivePanelFailure(0x80004005);
    ReceivePanelFailure(0x80070002);
    ReceivePanelFailure(kFailure);
    EXPECT_EQ(Captions(), std::vector<std::wstring>{L"VRQ"});

    ReportPanelFailure(0x80004005);  // a later failure warns again
    sim::TakePostedMessages();
    ReceivePanelFailure(kFailure);
    EXPECT_EQ(sim::ShownBoxes().size(), 2u);
}

TEST_F(OneBoxTest, AFailureThatCannotBePostedLeavesNothingAwaited) {
    sim::RefusePostedMessages(true);
    ReportPanelFailure(0x80004005);
    sim::RefusePostedMessages(false);
    ReceivePanelFailure(kFailure);
    EXPECT_TRUE(sim::ShownBoxes().empty());
}

TEST_F(OneBoxTest, ThePanelWarningWaitsForTheOpenBox) {
    ReportPanelFailure(0x80004005);
    sim::TakePostedMessages();
    WithABoxOpen([] {
        ReceivePanelFailure(kFailure);
        ReceivePanelFailure(kFailure);
    });
    EXPECT_EQ(Captions(), std::vector<std::wstring>{kOpenBox});
    const Posts posted = sim::TakePostedMessages();
    EXPECT_EQ(posted, (Posts{{kPanelFailureMessage, kFailure}}));
    ReceivePanelFailure(posted[0].second);
    EXPECT_EQ(Captions(), (std::vector<std::wstring>{kOpenBox, L"VRQ"}));
}

TEST_F(OneBoxTest, TheUpdateResultWaitsForTheOpenBoxAndAForeignTokenDoesNot) {
    sim::SetHttpsGetAnswer(os::HttpsGetResult{os::HttpsGetResult::Failure::None, 200, "{\"versao\":\"9.0\"}"});
    StartUpdateCheck();
    ASSERT_TRUE(sim::WaitForPostedMessages(1));
    const std::uintptr_t token = sim::TakePostedMessages()[0].second;
    WithABoxOpen([&] {
        ReceiveUpdateResult(token + 1);
        ReceiveUpdateResult(token);
    });
    EXPECT_TRUE(IsUpdateResultKept(token));
    EXPECT_EQ(Messages().back(), L"Consultando versao no GitHub por HTTPS...");
    const Posts posted = sim::TakePostedMessages();
    EXPECT_EQ(posted, (Posts{{kUpdateResultMessage, token}}));
    ReceiveUpdateResult(token);
    EXPECT_EQ(Messages().back(), L"Nova versao disponivel: 9.0");
    EXPECT_EQ(Captions(), (std::vector<std::wstring>{kOpenBox, L"VRQ - Atualizacao"}));
    EXPECT_FALSE(IsUpdateResultKept(token));
}

// The page's commands that ask first wait behind a box they did not open, in
// the page's order; the others still run at once.
TEST_F(OneBoxTest, ThePagesCommandsWaitForABoxTheyDidNotOpen) {
    RecordPanelButtons();
    monitorSession.panelShown = true;
    WithABoxOpen([] { RunWaitingPanelMessages(kMainWindow); });  // another program's, with nothing waiting
    EXPECT_TRUE(sim::TakePostedMessages().empty());
    WithABoxOpen([] {
        ReceivePanelMessage(kMainWindow, L"test");
        EXPECT_EQ(PressedButtons(), std::vector<int>{SelfTestButton});
        ReceivePanelMessage(kMainWindow, L"clear");
        ReceivePanelMessage(kMainWindow, L"update");
        EXPECT_EQ(sim::TakePostedMessages(), (Posts{{kPanelCommandMessage, 0}}));
        RunWaitingPanelMessages(kMainWindow);  // the wake-up, from the box's loop
        RunWaitingPanelMessages(kMainWindow);  // and one from another program
        EXPECT_EQ(PressedButtons(), std::vector<int>{SelfTestButton});
    });
    EXPECT_EQ(sim::TakePostedMessages(), (Posts{{kPanelCommandMessage, 0}}));
    sim::QueueAnswer(os::BoxAnswer::No);
    RunWaitingPanelMessages(kMainWindow);
    EXPECT_EQ(PressedButtons(), (std::vector<int>{SelfTestButton, ClearButton, UpdateButton}));
    EXPECT_EQ(Captions(), (std::vector<std::wstring>{kOpenBox, kOpenBox, L"VRQ - Confirmar limpeza"}));
    EXPECT_TRUE(sim::WaitForPostedMessages(1));  // the update check's worker has finished
}
