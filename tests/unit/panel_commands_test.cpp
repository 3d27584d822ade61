/*
 * Sends the panel's text commands straight to HandlePanelCommand and checks the buttons pressed,
 * the form controls, the saved file and the state message that comes back. A message's first line
 * is the command; for start and save the next lines are the server, two times, the option boxes as
 * 0 and 1, and the webhook. The form is checked as a whole before a control is written, and the
 * button runs after that. The fixture sets panelShown because, as the last test shows, other words
 * go unanswered before ready.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "base/activity_log.h"
#include "base/server_address.h"
#include "engine_fixture.h"
#include "notify/discord_webhook.h"
#include "panel/panel_bridge.h"
#include "panel/panel_options.h"
#include "panel_buttons.h"

namespace {

constexpr auto kMainWindow = os::WindowHandle{0x5150};
const std::wstring kNotice = L"Confira o endere\u00E7o da cidade, os hor\u00E1rios e o webhook.";
const std::wstring kKeptWebhook = L"https://discord.com/api/webhooks/1/mantido";

// Cuts the text between the notice marker and the logs field, so the message must hold both, with
// logs directly after the notice. An empty result means the notice was sent but is blank.
std::wstring NoticeOf(const std::wstring& json) {
    const std::wstring marker = L",\"notice\":\"";
    const std::size_t from = json.find(marker) + marker.size();
    return json.substr(from, json.find(L"\",\"logs\":", from) - from);
}

// An options line: the given first boxes, then every other box unchecked.
std::wstring Options(std::wstring first) {
    // The max keeps a longer argument whole; resize alone would cut it. Options(L"0101") gives
    // those four characters and then zeros up to the number of boxes.
    first.resize(std::max(first.size(), kPanelOptionBoxes.size()), L'0');
    return first;
}
// Dropping one zero in front and adding a 1 at the end keeps the line at its exact length, which
// the form check requires.
std::wstring LastOptionOnly() { return Options(L"").substr(1) + L"1"; }
std::vector<bool> BoxesOf(const std::wstring& options) {
    std::vector<bool> boxes;
    for (wchar_t c : options) boxes.push_back(c == L'1');
    return boxes;
}

// Tells the full state, sent in answer to ready, from the shorter state that answers the other
// commands.
bool HasConfig(const std::wstring& json) { return json.find(L",\"config\":{") != std::wstring::npos; }

// What the form controls hold, to tell that a refused form changed nothing.
struct FormControls {
    std::wstring server, first, second, webhook;
    std::vector<bool> boxes;
    bool operator==(const FormControls&) const = default;
};

FormControls ReadFormControls() {
    FormControls form{sim::ControlState(ServerEdit).text,
                      sim::ControlState(Restart1Edit).text,
                      sim::ControlState(Restart2Edit).text,
                      sim::ControlState(WebhookEdit).text,
                      {}};
    // The boxes are read in the order of kPanelOptionBoxes, the same order as the characters of an
    // options line, so the result compares directly with BoxesOf.
    for (int box : kPanelOptionBoxes)
        form.boxes.push_back(sim::ControlState(box).checked);
    return form;
}

}  // namespace

// The page has reported ready, and the window runs the commands it is sent as its buttons would.
class PanelCommandTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RecordPanelButtons();
        monitorSession.panelShown = true;
        // The controls start with values that the forms below do not send, and with two boxes
        // checked, so a write shows up even when it only blanks a field or unchecks a box.
        sim::ControlState(ServerEdit).text = L"antiga:1";
        sim::ControlState(Restart1Edit).text = L"01:00";
        sim::ControlState(Restart2Edit).text = L"02:00";
        sim::ControlState(WebhookEdit).text = kKeptWebhook;
        sim::ControlState(OpenDiscordBox).checked = true;
        sim::ControlState(OpenSteamBox).checked = true;
    }

    // Sends one message and returns the state message that answered it.
    static std::wstring Send(const std::wstring& text) {
        // Counting before and after proves that the command was answered exactly once, so the last
        // message is the answer to this text and not a leftover from an earlier one.
        const std::size_t before = sim::PanelMessages().size();
        HandlePanelCommand(kMainWindow, text);
        EXPECT_EQ(sim::PanelMessages().size(), before + 1) << ToUtf8(text);
        return sim::PanelMessages().empty() ? L"" : sim::PanelMessages().back();
    }
};

TEST_F(PanelCommandTest, StartWritesTheFormAsReceivedAndStartsAfterTheConfirmation) {
    std::wstring serverAtStart;
    RecordPanelButtons([&](int id) {
        serverAtStart = sim::ControlState(ServerEdit).text;
        RunButtonCommand(id);
    });
    sim::SetTick(kPlainStart + 777);
    sim::QueueAnswer(os::BoxAnswer::Yes);

    const std::wstring state = Send(L"start\nfivem://connect/host:30120\n06:00\n18:00\n" + Options(L"1") + L"\n");

    EXPECT_EQ(PressedButtons(), std::vector<int>{StartStopButton});  // no check box click on the way
    EXPECT_EQ(serverAtStart, L"fivem://connect/host:30120");
    EXPECT_EQ(sim::ControlState(Restart1Edit).text, L"06:00");
    EXPECT_EQ(sim::ControlState(Restart2Edit).text, L"18:00");
    EXPECT_EQ(ReadFormControls().boxes, BoxesOf(Options(L"1")));
    // The webhook line was empty, which means keep the present one; a single dash is what clears
    // it.
    EXPECT_EQ(sim::ControlState(WebhookEdit).text, kKeptWebhook);
    ASSERT_EQ(sim::ShownBoxes().size(), 1u);
    EXPECT_EQ(sim::ShownBoxes()[0].caption, L"VRQ - Permissao");
    EXPECT_TRUE(monitorSession.monitoringActive);
    EXPECT_EQ(monitorSession.panelStartTick, kPlainStart + 777);
    // Starting applies the form to the controls but does not save it.
    EXPECT_FALSE(sim::FileExists(DataFile(L"config.txt")));
    EXPECT_NE(state.find(L"{\"monitoring\":true,"), std::wstring::npos);
    EXPECT_EQ(NoticeOf(state), L"");
    EXPECT_FALSE(HasConfig(state));
}

TEST_F(PanelCommandTest, ADeclinedConfirmationLeavesMonitoringOff) {
    // The button is still pressed; it is the answer to its confirmation box that stops the start.
    sim::QueueAnswer(os::BoxAnswer::No);
    const std::wstring state = Send(L"start\nhost:30120\n\n\n" + Options(L"1") + L"\n");
    EXPECT_EQ(PressedButtons(), std::vector<int>{StartStopButton});
    EXPECT_FALSE(monitorSession.monitoringActive);
    EXPECT_NE(state.find(L"{\"monitoring\":false,"), std::wstring::npos);
}

TEST_F(PanelCommandTest, SaveWithEmptyFieldsAndADashSavesAnEmptyConfigurationWithoutWebhook) {
    // An empty server is accepted by save, while start refuses it.
    const std::wstring state = Send(L"save\n\n\n\n" + Options(L"") + L"\n-");
    EXPECT_EQ(PressedButtons(), std::vector<int>{SaveButton});
    std::vector<std::string> emptyFile;
    // The file has one line per setting in the order of kSettings: 0 for an unchecked box, an
    // empty line for the rest.
    for (const Setting& s : kSettings) emptyFile.push_back(s.kind == SettingKind::Check ? "0" : "");
    EXPECT_EQ(FileLines(L"config.txt"), emptyFile);
    EXPECT_EQ(sim::ControlState(WebhookEdit).text, L"");
    EXPECT_EQ(NoticeOf(state), L"");
    EXPECT_FALSE(monitorSession.monitoringActive);
}

TEST_F(PanelCommandTest, AFormFailingAnyCheckChangesNothingAndSendsTheNoticeOnce) {
    const std::wstring prefix = WebhookUrlPrefix();
    std::wstring otherCase = prefix;
    otherCase[8] = L'D';  // the host's first letter
    // Each form breaks at least one rule: start needs a server, a filled server must be a valid
    // address, times are empty or exactly HH:MM up to 23:59, the options line has one 0 or 1 per
    // box, and the webhook is empty, a single dash or text beginning with the exact prefix.
    const std::wstring forms[] = {
        L"start\n\n06:00\n18:00\n" + Options(L"1") + L"\n",
        L"start\n   \n\n\n" + Options(L"") + L"\n",
        L"start\nhost:30120",  // missing lines are empty, and so is the options line
        L"save",
        L"save\n   \n\n\n" + Options(L"") + L"\n",
        L"save\nhost/x\n\n\n" + Options(L"") + L"\n",
        L"save\nfivem://connect/\n\n\n" + Options(L"") + L"\n",
        L"save\nh:1\n24:00\n\n" + Options(L"") + L"\n",
        L"save\nh:1\n7:30\n\n" + Options(L"") + L"\n",
        L"save\nh:1\n\n07-30\n" + Options(L"") + L"\n",
        L"save\nh:1\n\n07:60\n" + Options(L"") + L"\n",
        L"save\nh:1\n 07:30\n\n" + Options(L"") + L"\n",  // no line is trimmed
        L"save\nh:1\n\n\n" + Options(L"").substr(1) + L"\n",
        L"save\nh:1\n\n\n" + Options(L"") + L"0\n",
        L"save\nh:1\n\n\n" + Options(L"002") + L"\n",
        L"save\nh:1\n\n\n" + Options(L"0101 ") + L"\n",
        L"save\nh:1\n\n\n" + Options(L"") + L"\n" + prefix.substr(0, prefix.size() - 1),
        L"save\nh:1\n\n\n" + Options(L"") + L"\n" + otherCase + L"1/x",
        L"save\nh:1\n\n\n" + Options(L"") + L"\n--",
        L"save\nh:1\n\n\n" + Options(L"") + L"\n " + prefix + L"1/x",
    };
    const FormControls before = ReadFormControls();
    for (const std::wstring& form : forms) {
        EXPECT_EQ(NoticeOf(Send(form)), kNotice) << ToUtf8(form);
        // An unknown word is still answered, and its blank notice shows that the earlier one was
        // sent once and then dropped.
        EXPECT_EQ(NoticeOf(Send(L"nada")), L"") << ToUtf8(form);
        EXPECT_EQ(ReadFormControls(), before) << ToUtf8(form);
    }
    EXPECT_TRUE(PressedButtons().empty());
    EXPECT_FALSE(sim::FileExists(DataFile(L"config.txt")));
    EXPECT_FALSE(monitorSession.monitoringActive);
}

TEST_F(PanelCommandTest, EveryAcceptedFormIsWrittenAndSaved) {
    const std::wstring prefix = WebhookUrlPrefix();
    struct Case {
        std::wstring message;
        std::wstring server, first, second, webhook;
        std::vector<bool> boxes;
    };
    // The accepted edges: 00:00 and 23:59, an address with spaces around it, the bare webhook
    // prefix, the last box alone, and lines after the webhook, which are ignored.
    const Case cases[] = {
        {L"save\nh:1\n00:00\n23:59\n" + Options(L"0101") + L"\n",
         L"h:1",
         L"00:00",
         L"23:59",
         kKeptWebhook,
         BoxesOf(Options(L"0101"))},
        {L"save\n connect Host:30120 \n\n\n" + std::wstring(kPanelOptionBoxes.size(), L'1') + L"\n" + prefix,
         L" connect Host:30120 ",
         L"",
         L"",
         prefix,
         std::vector<bool>(kPanelOptionBoxes.size(), true)},
        {L"save\nh:1\n\n\n" + LastOptionOnly() + L"\n" + prefix + L"2/novo\nsexta\nsetima",
         L"h:1",
         L"",
         L"",
         prefix + L"2/novo",
         BoxesOf(LastOptionOnly())},
        {L"save\n\n12:30\n\n" + Options(L"") + L"\n", L"", L"12:30", L"", kKeptWebhook, BoxesOf(Options(L""))},
    };
    for (const Case& c : cases) {
        // Earlier cases replace the webhook, so it is put back for the cases that expect an empty
        // line to keep it.
        sim::ControlState(WebhookEdit).text = kKeptWebhook;
        const std::size_t saves = PressedButtons().size();
        EXPECT_EQ(NoticeOf(Send(c.message)), L"") << ToUtf8(c.message);
        EXPECT_EQ(PressedButtons().size(), saves + 1);
        EXPECT_EQ(PressedButtons().back(), SaveButton);
        // Saving itself writes the normal form back into the box.
        EXPECT_EQ(sim::ControlState(ServerEdit).text, NormaliseServerAddress(c.server));
        const FormControls form = ReadFormControls();
        EXPECT_EQ(form.first, c.first);
        EXPECT_EQ(form.second, c.second);
        EXPECT_EQ(form.webhook, c.webhook);
        EXPECT_EQ(form.boxes, c.boxes);
        EXPECT_EQ(Messages().back(), L"Configuracao salva somente neste computador.");
    }
}

TEST_F(PanelCommandTest, FormsAndStopFollowTheMonitoringState) {
    StartMonitoring(false);
    const FormControls before = ReadFormControls();
    // While monitoring is on, both form commands are ignored without a notice, even the bare save
    // that would be refused otherwise. The last entry is not stop, because its carriage return
    // belongs to the first line.
    const std::wstring ignoredMessages[] = {L"save\nh:1\n\n\n" + Options(L"") + L"\n",
                                            L"start\nh:1\n\n\n" + Options(L"") + L"\n", L"save", L"stop\r"};
    for (const std::wstring& ignored : ignoredMessages) {
        EXPECT_EQ(NoticeOf(Send(ignored)), L"");
        EXPECT_TRUE(monitorSession.monitoringActive);
    }
    EXPECT_EQ(ReadFormControls(), before);
    EXPECT_TRUE(PressedButtons().empty());

    // Only the first line names the command, so the extra line does not matter. The button is a
    // toggle, which is why a stop while monitoring is off must not press it: that would start
    // monitoring.
    Send(L"stop\nextra");
    EXPECT_EQ(PressedButtons(), std::vector<int>{StartStopButton});
    EXPECT_FALSE(monitorSession.monitoringActive);
    EXPECT_EQ(Messages().back(), L"Monitoramento parado pelo usuario.");
    Send(L"stop");  // already off
    EXPECT_EQ(PressedButtons().size(), 1u);
}

TEST_F(PanelCommandTest, PlainCommandsSendTheirButtonAndUnknownWordsNothing) {
    struct Case {
        const wchar_t* message;
        std::vector<int> sent;
    };
    const Case cases[] = {
        {L"test", {SelfTestButton}},
        {L"update\nx", {UpdateButton}},
        {L"clear", {ClearButton}},
        {L"Test", {}},
        {L"clear\r\n", {}},
        {L"", {}},
        {L"\nclear", {}},
        {L"limpar", {}},
    };
    // With no handler the buttons are recorded but not run, so no box waits for an answer and no
    // update begins.
    RecordPanelButtons(nullptr);
    for (const Case& c : cases) {
        const std::size_t before = PressedButtons().size();
        const std::wstring state = Send(c.message);
        // The record grows across the cases, so only the part added by this message is compared.
        const std::vector<int> sent(PressedButtons().begin() + static_cast<std::ptrdiff_t>(before),
                                    PressedButtons().end());
        EXPECT_EQ(sent, c.sent) << ToUtf8(c.message);
        EXPECT_FALSE(HasConfig(state));
        EXPECT_EQ(NoticeOf(state), L"");
    }
}

TEST_F(PanelCommandTest, ClearAsksTheSameConfirmationAsTheButton) {
    // A line is logged first, so the empty logs field proves that the log was cleared and not
    // merely blank from the start.
    LogActivity(L"linha");
    sim::QueueAnswer(os::BoxAnswer::Yes);
    const std::wstring state = Send(L"clear");
    EXPECT_EQ(sim::ShownBoxes().size(), 1u);
    EXPECT_NE(state.find(L",\"logs\":\"\"}"), std::wstring::npos);
}

TEST_F(PanelCommandTest, ReadyHidesTheControlsOnceAndIsAlwaysAnsweredWithTheFullState) {
    monitorSession.panelShown = false;
    sim::ControlState(LogBox).shown = true;
    // Called directly because Send expects an answer, and these two near misses must get none
    // while the panel is not yet shown.
    HandlePanelCommand(kMainWindow, L"ready\r");  // the whole first line is the word
    HandlePanelCommand(kMainWindow, L"READY");
    EXPECT_FALSE(monitorSession.panelShown);
    EXPECT_TRUE(sim::PanelMessages().empty());
    for (const wchar_t* ready : {L"ready", L"ready", L"ready\n"}) {
        const std::wstring state = Send(ready);
        EXPECT_TRUE(HasConfig(state));
        EXPECT_TRUE(monitorSession.panelShown);
    }
    // Three ready messages leave one hide and one repaint request, so only the first changes the
    // window; the later ones just get the full state again.
    EXPECT_EQ(sim::HideRequests(), std::vector<os::WindowHandle>{kMainWindow});
    EXPECT_EQ(sim::RepaintRequests(), std::vector<os::WindowHandle>{kMainWindow});
    EXPECT_FALSE(sim::ControlState(LogBox).shown);
    EXPECT_FALSE(sim::ControlState(ServerEdit).shown);
    EXPECT_TRUE(PressedButtons().empty());
    // Once the panel is shown, the same near miss is answered, but as an unknown word and so
    // without the configuration.
    EXPECT_FALSE(HasConfig(Send(L"ready\r")));
}
