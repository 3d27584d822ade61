// The panel host against the scripted WebView2 stand-in beside this program:
// creation order and settings, the navigation lock, new windows, the message
// filter, visibility, bounds, posting, closing and every failure path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "panel/panel_bridge.h"
#include "panel_host_fixture_win.h"

namespace {

TEST_F(PanelHost, CreatesTheViewHiddenAndLockedDownThenLoadsThePanelAddress) {
    Open({});
    const std::vector<std::string> expected = {
        "create-environment\tbrowser=(none)\tuser-data=" + ToUtf8(folder_.File(L"WebView2")) + "\toptions=(none)",
        "create-controller\tparent=" + Hex(window_),
        "setting\tAreDevToolsEnabled\t0",
        "setting\tAreDefaultContextMenusEnabled\t0",
        "setting\tAreHostObjectsAllowed\t0",
        "setting\tIsPasswordAutosaveEnabled\t0",
        "setting\tIsGeneralAutofillEnabled\t0",
        "visible\t0",
        "add\tadd_NavigationStarting",
        "add\tadd_NewWindowRequested",
        "add\tadd_WebMessageReceived",
        "add\tadd_NavigationCompleted",
        "navigate\t" + kPanelUrl,
        ClientBounds(window_),
        "navigation-starting\t" + kPanelUrl + "\tallowed",
        "script done",
    };
    EXPECT_EQ(Record(), expected);
    EXPECT_TRUE(ShownBoxes().empty());
    EXPECT_TRUE(PanelCommandCalls().empty());
}

TEST_F(PanelHost, ARuntimeWithoutSettings4GetsTheThreeBasicSettingsAndStillLoads) {
    // Password autosave and general autofill belong to the Settings4 interface. Without it those
    // two settings are skipped, and the page must load all the same.
    Open({"settings4\tabsent"});
    EXPECT_EQ(RecordStartingWith("setting\t"),
              (std::vector<std::string>{"setting\tAreDevToolsEnabled\t0", "setting\tAreDefaultContextMenusEnabled\t0",
                                        "setting\tAreHostObjectsAllowed\t0"}));
    EXPECT_EQ(RecordStartingWith("navigation-starting"),
              std::vector<std::string>{"navigation-starting\t" + kPanelUrl + "\tallowed"});
}

TEST_F(PanelHost, NavigationIsLockedToTheExactPanelAddress) {
    // Only the last address is identical to the panel's. The others include a query, a fragment, a
    // trailing slash, an upper-case scheme and another port, so a comparison that normalised
    // addresses or checked just a prefix would fail here.
    const struct {
        const char* uri;
        const char* outcome;
    } cases[] = {
        {"https://example.com/", "cancelled"},
        {"http://127.0.0.1:5173/painel/cliente?x", "cancelled"},
        {"http://127.0.0.1:5173/painel/cliente#x", "cancelled"},
        {"http://127.0.0.1:5173/painel/cliente/", "cancelled"},
        {"HTTP://127.0.0.1:5173/painel/cliente", "cancelled"},
        {"http://127.0.0.1:8000/painel/cliente", "cancelled"},
        {"http://127.0.0.1:5173/painel/cliente", "allowed"},
    };
    std::vector<std::string> script;
    // The first line comes from the host's own navigation, before the script's page actions play.
    std::vector<std::string> expected = {"navigation-starting\t" + kPanelUrl + "\tallowed"};
    for (const auto& c : cases) {
        script.push_back(std::string("page\tnavigate\t") + c.uri);
        expected.push_back(std::string("navigation-starting\t") + c.uri + "\t" + c.outcome);
    }
    // A navigation whose address is missing must be cancelled too, since it cannot be matched with
    // the panel's.
    script.push_back("page\tnavigate-without-uri");
    expected.push_back("navigation-starting\t(none)\tcancelled");
    Open(script);
    EXPECT_EQ(RecordStartingWith("navigation-starting"), expected);
    EXPECT_TRUE(ShownBoxes().empty()) << "a cancelled navigation is no failure";
}

TEST_F(PanelHost, ANewWindowIsHandledWithoutOpeningAnything) {
    // WebView2 opens a window of its own unless the event is marked handled, so handled=1 is
    // needed even for the panel's own address.
    Open({"page\tnew-window\thttps://example.com/", "page\tnew-window\t" + kPanelUrl});
    EXPECT_EQ(RecordStartingWith("new-window"),
              (std::vector<std::string>{"new-window\thttps://example.com/\thandled=1\tnew-window=none",
                                        "new-window\t" + kPanelUrl + "\thandled=1\tnew-window=none"}));
}

TEST_F(PanelHost, OnlyStringsOfAtMost2048CharactersFromThePanelAddressArePassedOn) {
    const std::string longest(2048, 'x');
    // Of the seven messages the first and the last get through. The others are an object instead
    // of a string, 2049 characters where 2048 is the limit, and three foreign addresses, one
    // differing by just a slash. The accepted one at the end shows that refusals do not block
    // later messages.
    Open({
        "page\tstring\t" + kPanelUrl + "\tready\\n",
        "page\tjson\t" + kPanelUrl + "\t{\"type\":\"ready\"}",
        "page\tstring\t" + kPanelUrl + "\t" + std::string(2049, 'y'),
        "page\tstring\t" + kPanelUrl + "/\tready",
        "page\tstring\thttp://127.0.0.1:8000/painel/cliente\tready",
        "page\tstring\thttps://example.com/\tready",
        "page\tstring\t" + kPanelUrl + "\t" + longest,
    });
    EXPECT_EQ(Commands(), (std::vector<std::wstring>{L"ready\n", std::wstring(longest.begin(), longest.end())}));
    // The script's "ready\n" did arrive as a command, but its trailing newline makes it differ
    // from "ready", so the view stays hidden.
    EXPECT_EQ(RecordStartingWith("visible\t1"), std::vector<std::string>{}) << "only exactly \"ready\" shows it";
}

TEST_F(PanelHost, ExactlyReadyShowsThePanelAfterTheCommandRan) {
    Open({"page\tstring\t" + kPanelUrl + "\tready"});
    EXPECT_EQ(Commands(), std::vector<std::wstring>{L"ready"});
    const auto r = Record();
    const auto message = std::find(r.begin(), r.end(), "page-message\tstring\t" + kPanelUrl);
    ASSERT_NE(message, r.end());
    EXPECT_EQ(Count("visible\t1"), 1u);
    // The search starts at the page message, so a view shown before that message arrived would not
    // satisfy it.
    EXPECT_NE(std::find(message, r.end(), "visible\t1"), r.end());
}

// A box opened inside WebMessageReceived would run inside the web view's event
// handler: such commands, and what follows them, reach the commands from the
// window's own loop, in the page's order; the rest still runs in the callback.
TEST_F(PanelHost, StartAndClearRunAfterTheirCallbackReturnedInThePagesOrder) {
    // Holds real newlines, while the script spells them as backslash and n to keep the message on
    // one script line.
    const std::wstring start = L"start\nhost:30120\n\n\n10000\n";
    Open({
        "page\tstring\t" + kPanelUrl + "\ttest",
        "page\tstring\t" + kPanelUrl + "\tclear",
        "page\tstring\t" + kPanelUrl + "\tstart\\nhost:30120\\n\\n\\n10000\\n",
        "page\tstring\t" + kPanelUrl + "\tready",
    });
    // Fatal, because the checks below index into the calls and need all four to be there.
    ASSERT_EQ(Commands(), (std::vector<std::wstring>{L"test", L"clear", start, L"ready"}));
    const std::vector<PanelCommandCall>& calls = PanelCommandCalls();
    // Nothing was waiting when "test" came, so it ran at once. "clear" is put off, and "start" and
    // "ready" then queue behind it, which keeps the page's order.
    EXPECT_TRUE(calls[0].insideCallback);
    for (std::size_t i = 1; i < calls.size(); ++i)
        EXPECT_FALSE(calls[i].insideCallback) << ToUtf8(calls[i].text);
    // The ready that waited behind them still shows the page, after its command.
    EXPECT_EQ(Record().back(), "visible\t1");
}

TEST_F(PanelHost, TheBoundsFollowTheClientAreaBeforeAndAfterReady) {
    Open({});
    // Changes the outer size while the view is still hidden; the bounds must follow even before
    // "ready".
    SetWindowPos(window_, nullptr, 0, 0, 1000, 800, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(RecordStartingWith("bounds").back(), ClientBounds(window_));
    Page(L"page\tstring\t" + std::wstring(kPanelUrl.begin(), kPanelUrl.end()) + L"\tready");
    ASSERT_EQ(RecordStartingWith("visible\t1").size(), 1u);
    SetWindowPos(window_, nullptr, 0, 0, 900, 760, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const auto bounds = RecordStartingWith("bounds");
    EXPECT_EQ(bounds.back(), ClientBounds(window_));
    // One line from opening and one for each of the two resizes; "ready" itself adds none.
    EXPECT_EQ(bounds.size(), 3u);
}

TEST_F(PanelHost, JsonGoesToThePageOnlyWhileTheWebViewExists) {
    OpenWithoutWaiting({"environment\tpending"});
    // The environment is still held back, so this text must be dropped, not kept and sent once the
    // view exists.
    PostPanelJson(L"{\"early\":true}");  // no web view yet
    Page(L"complete-environment");
    ASSERT_TRUE(PumpUntilRecorded("script done"));
    PostPanelJson(L"{\"monitoring\":false}");
    // WM_DESTROY closes the panel within this call, so the next post finds no web view.
    DestroyWindow(window_);
    PostPanelJson(L"{\"late\":true}");
    EXPECT_EQ(RecordStartingWith("post-json"), std::vector<std::string>{"post-json\t{\"monitoring\":false}"});
    // With "close" as the last line, the late post left no trace of any kind.
    EXPECT_EQ(Record().back(), "close");
}

TEST_F(PanelHost, AWindowGoneBeforeTheEnvironmentGetsNeitherPanelNorBox) {
    OpenWithoutWaiting({"environment\tpending"});
    DestroyWindow(window_);
    // Works without the window, since Page calls the loaded DLL directly and pumps the whole
    // thread's messages. The completion then reaches a host whose window is gone.
    Page(L"complete-environment");
    EXPECT_TRUE(RecordStartingWith("create-controller").empty());
    EXPECT_TRUE(ShownBoxes().empty());
}

struct Outcome {
    // Becomes the end of the test's name, where gtest accepts only letters, digits and
    // underscores.
    const char* name;
    std::vector<std::string> script;
    bool failureBox;
    bool closed;  // the panel was closed again after its controller existed
};

// PanelHost already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PanelOutcome : public PanelHost, public ::testing::WithParamInterface<Outcome> {};

TEST_P(PanelOutcome, ShowsTheFailureBoxExactlyWhenThePanelCannotBeShown) {
    // Open would insist on "script done", which a run that ends in the box need not reach.
    OpenWithoutWaiting(GetParam().script);
    // Everything ends either with the page played or with the box.
    ASSERT_TRUE(PumpUntil([&] { return !ShownBoxes().empty() || Count("script done") > 0; })) << Joined();
    if (GetParam().failureBox) {
        // Fatal, because the lines below read the first box. Exactly one is expected, so a failure
        // reported twice is caught as well.
        ASSERT_EQ(ShownBoxes().size(), 1u) << Joined();
        EXPECT_EQ(ShownBoxes()[0].text, kFailureText);
        EXPECT_EQ(ShownBoxes()[0].caption, L"VRQ");
        EXPECT_EQ(ShownBoxes()[0].style, os::BoxStyle::WarningOk);
        // Every failing step the stand-in plays fails with E_FAIL, and the message keeps it.
        EXPECT_EQ(PanelFailures(), std::vector<HRESULT>{E_FAIL}) << Joined();
    } else {
        EXPECT_TRUE(ShownBoxes().empty()) << Joined();
    }
    // Counted while the window still exists, so the close that TearDown causes is not included.
    EXPECT_EQ(RecordStartingWith("close").size(), GetParam().closed ? 1u : 0u) << Joined();
}

// Statuses 404 and 500 bring the box, while 399, just below HTTP's error range, does not. A
// runtime that cannot tell the status leaves a 404 unnoticed, and a cancelled navigation is no
// failure, as the navigation lock itself cancels some. The last three rows fail once the
// controller exists, so the panel must be closed again; the refused or failed environment and
// controller rows leave nothing to close.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PanelOutcome,
    ::testing::Values(Outcome{"Loaded", {}, false, false},
                      Outcome{"Status404", {"navigation\tstatus\t404"}, true, false},
                      Outcome{"Status500", {"navigation\tstatus\t500"}, true, false},
                      Outcome{"Status399", {"navigation\tstatus\t399"}, false, false},
                      Outcome{
                          "Status404UntoldByAnOldRuntime", {"status\tabsent", "navigation\tstatus\t404"}, false, false},
                      Outcome{"NoServer", {"navigation\terror\t12"}, true, false},
                      Outcome{"UnknownError", {"navigation\terror\t0"}, true, false},
                      Outcome{"Cancelled", {"navigation\terror\t14"}, false, false},
                      Outcome{"EnvironmentRefused", {"environment\trefuse"}, true, false},
                      Outcome{"EnvironmentFailed", {"environment\tfail"}, true, false},
                      Outcome{"ControllerRefused", {"controller\trefuse"}, true, false},
                      Outcome{"ControllerFailed", {"controller\tfail"}, true, false},
                      Outcome{"NoWebView", {"webview\tnone"}, true, true},
                      Outcome{"RegistrationRefused", {"refuse\tadd_WebMessageReceived"}, true, true},
                      Outcome{"NavigateRefused", {"refuse\tNavigate"}, true, true}),
    [](const ::testing::TestParamInfo<Outcome>& info) { return std::string(info.param.name); });

}  // namespace
