// What one look at the windows asks of the system, and what it remembers of a
// window for the next: a window of another program is asked its owner once,
// and a handle that has passed to another window, or whose owner's id has, is
// never taken for FiveM's.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "monitor/monitor_session.h"
#include "monitor/process_inspection.h"
#include "monitor/shared_look.h"
#include "monitor/window_view.h"
#include "monitor/window_diagnostics.h"

namespace {

constexpr const wchar_t* kBanned = L"You have been banned";

}  // namespace

// Tests call ResetProgram and then SetUp again for every case, so one test body runs many cases
// from the same five windows. The changes capture this and read the ids and handles below when
// they run, so they must run after that SetUp, which has just refilled them.
class WindowViewTest : public EngineTest {
protected:
    // Monitoring on with FiveM's launcher and game held; beside the game's window,
    // two windows of another program (one hidden), one of this program and a
    // hidden one of the launcher. Every window has been seen once.
    void SetUp() override {
        EngineTest::SetUp();
        launcher_ = Launcher();
        game_ = Game();
        notepad_ = sim::AddProcess(L"notepad.exe", L"C:\\Windows\\notepad.exe");
        const std::uint32_t self = sim::AddProcess(L"vrq.exe", L"C:\\VRQ\\vrq.exe");
        // The window of this program is owned by the process named here, and it is counted among
        // the five that a full round of questions covers.
        sim::SetOwnProcessId(self);
        StartMonitoring(false);
        notepadWindow_ = sim::AddWindow(notepad_, 1280, 720);
        sim::AddWindow(notepad_, 1280, 720, false);
        sim::AddWindow(self, 800, 600);
        launcherWindow_ = sim::AddWindow(launcher_, 640, 480, false);
        gameWindow_ = sim::AddWindow(game_, 1280, 720);
        // This tick is the first look, the one that learns the owners. Without it the first count
        // in a case would include the questions of learning instead of those caused by the change.
        Tick();
        ASSERT_EQ(sim::HeldProcessHandles(), 2);
        ASSERT_EQ(FindFiveMWindow(), gameWindow_);
    }

    // The owner questions of one more tick's look at the windows.
    static int OwnerQuestionsOfATick() {
        // The simulation's counter runs on from the start of the case, so the questions of one
        // look are the difference between two readings.
        const int before = sim::WindowOwnerQuestions();
        // A quarter of a second stays within the one second for which learnt owners are kept.
        // Cases that advance the clock themselves add to it: 750 + 250 is exactly 1000 and keeps
        // them, 751 + 250 is 1001 and drops them.
        sim::AdvanceTick(250);
        FindFiveMWindow();
        return sim::WindowOwnerQuestions() - before;
    }

    std::uint32_t launcher_ = 0;
    std::uint32_t game_ = 0;
    std::uint32_t notepad_ = 0;
    os::WindowHandle notepadWindow_ = os::kNoWindow;
    os::WindowHandle launcherWindow_ = os::kNoWindow;
    os::WindowHandle gameWindow_ = os::kNoWindow;
};

TEST_F(WindowViewTest, AWindowOfAnotherProgramIsAskedItsOwnerOnceFiveMsShownWindowsOnEveryLook) {
    struct Case {
        const char* name;
        std::function<void()> change;
        int ownerQuestions;
        int ownerQuestionsOfTheNextLook;
    };
    // The numbers build on one question per look for the game's shown window. A new or forgotten
    // window adds one on the look that meets it, hence 2 and then 1; a full round is 5, for
    // notepad's two windows, this program's, the launcher's and the game's.
    const Case cases[] = {
        {"nothing changes: only the game's shown window is asked", [] {}, 1, 1},
        {"a new window of another program is asked once", [this] { sim::AddWindow(notepad_, 300, 200); }, 2, 1},
        {"the launcher's hidden window is shown: it is asked as long as it stays shown",
         [this] { sim::SetWindowShown(launcherWindow_, true); }, 2, 2},
        {"the window of another program is gone and its handle listed again later: asked again",
         [this] {
             // The look between the removal and the return is what makes the handle forgotten. Its
             // own question count is dropped, as the case measures the look after it.
             sim::RemoveWindow(notepadWindow_);
             OwnerQuestionsOfATick();
             sim::ReuseWindowHandle(notepadWindow_, notepad_, 1280, 720);
         },
         2, 1},
        {"more than a second since the last look: every window is asked again", [] { sim::AdvanceTick(1000); }, 5, 1},
        {"exactly a second since the last look: what was learnt is kept", [] { sim::AdvanceTick(750); }, 1, 1},
        {"a second and a millisecond: every window is asked again", [] { sim::AdvanceTick(751); }, 5, 1},
        {"two new windows of one program share one reading of its image path",
         [] {
             // The game accounts for one question and the two new windows for the other two. From
             // the second one on, readings of an image path fail, so a window that needed its own
             // reading would stay unknown and be asked again. The 1 on the next look shows that
             // one reading served both.
             const std::uint32_t paint = sim::AddProcess(L"mspaint.exe", L"C:\\Windows\\mspaint.exe");
             sim::AddWindow(paint, 300, 200);
             sim::AddWindow(paint, 300, 200);
             sim::FailCall(sim::Fault::ProcessImagePath, 2, true);
         },
         3, 1},
        {"a hidden window whose owner's image path could not be read is asked again on the next look",
         [] {
             // The failed reading leaves the owner unknown, so nothing is remembered and the
             // hidden window is asked a second time: the game's question plus this one, on both
             // looks.
             sim::AddWindow(sim::AddProcess(L"mspaint.exe", L"C:\\Windows\\mspaint.exe"), 300, 200, false);
             sim::FailCall(sim::Fault::ProcessImagePath);
         },
         2, 2},
    };
    // Every case starts from a fresh program, as the counts depend on what earlier looks have
    // learnt. The first round repeats the SetUp that GoogleTest has already run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProgram();
        SetUp();
        c.change();
        // The order of the two calls matters: the second look starts from what the first one
        // remembered, which tells a lasting cost from a single one.
        EXPECT_EQ(OwnerQuestionsOfATick(), c.ownerQuestions);
        EXPECT_EQ(OwnerQuestionsOfATick(), c.ownerQuestionsOfTheNextLook);
    }
}

TEST_F(WindowViewTest, AHandleOrAProcessIdThatPassedToAnotherProgramIsNeverTakenForFiveMs) {
    struct Case {
        const char* name;
        std::function<os::WindowHandle()> change;  // the window the next look must find, or 0
    };
    // Each change returns the handle that the look after it must find. A case that expects none
    // leaves no shown window of FiveM behind, so any handle found would be a wrong match.
    const Case cases[] = {
        {"the game's window ends and notepad's window takes its handle before the next look",
         [this] {
             // The handle was FiveM's on the last look and is still shown, so trusting the
             // remembered answer would return it.
             sim::ReuseWindowHandle(gameWindow_, notepad_, 1280, 720);
             return os::WindowHandle{0};
         }},
        {"the game ends, notepad takes its id and its window the game window's handle",
         [this] {
             // The handle and the owner's id both equal those of the game, and only the process
             // behind them differs. Comparing numbers alone would take notepad for the game.
             sim::ReuseProcessId(game_, L"notepad.exe", L"C:\\Windows\\notepad.exe");
             sim::ReuseWindowHandle(gameWindow_, game_, 1280, 720);
             return os::WindowHandle{0};
         }},
        {"the launcher ends and notepad takes its id and shows a window, the game's hidden",
         [this] {
             // With the game's window hidden, the window on the launcher's old handle is the one
             // shown candidate that could be mistaken.
             sim::SetWindowShown(gameWindow_, false);
             sim::ReuseProcessId(launcher_, L"notepad.exe", L"C:\\Windows\\notepad.exe");
             sim::ReuseWindowHandle(launcherWindow_, launcher_, 1280, 720);
             return os::WindowHandle{0};
         }},
        {"the game is hidden and then shown under a handle that passed to notepad",
         [this] {
             sim::SetWindowShown(gameWindow_, false);
             // This look runs while the window is hidden, so the handle changes owner after a look
             // that found nothing.
             EXPECT_EQ(FindFiveMWindow(), os::kNoWindow);
             sim::ReuseWindowHandle(gameWindow_, notepad_, 1280, 720);
             return os::WindowHandle{0};
         }},
        {"notepad's window ends, and after a look without it the game's window takes its handle",
         [this] {
             sim::RemoveWindow(notepadWindow_);
             // A look without notepad's window drops what was learnt about its handle. The game's
             // window then gets the handle and must be asked afresh, not skipped as another
             // program's.
             OwnerQuestionsOfATick();
             sim::RemoveWindow(gameWindow_);
             sim::ReuseWindowHandle(notepadWindow_, game_, 1280, 720);
             return notepadWindow_;
         }},
        {"notepad's window passes its handle to the game's window during a gap of two seconds",
         [this] {
             sim::RemoveWindow(gameWindow_);
             sim::ReuseWindowHandle(notepadWindow_, game_, 1280, 720);
             // No look happens between the two owners, so the handle is still remembered as
             // notepad's. The gap of 2000 + 250 ms is over the second that memory lasts, and that
             // alone gets the owner asked again.
             sim::AdvanceTick(2000);
             return notepadWindow_;
         }},
        {"the game's window is minimised and shown again",
         [this] {
             // The last argument minimises the window. It must drop out of the look while
             // minimised and be found again once restored, under the same handle and owner.
             sim::SetWindowShown(gameWindow_, true, true);
             EXPECT_EQ(FindFiveMWindow(), os::kNoWindow);
             sim::SetWindowShown(gameWindow_, true);
             return gameWindow_;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProgram();
        SetUp();
        const os::WindowHandle expected = c.change();
        sim::AdvanceTick(250);
        EXPECT_EQ(FindFiveMWindow(), expected);
        // The window diagnostics read what the same look finds.
        sim::SetWindowTitle(expected != os::kNoWindow ? expected : gameWindow_, kBanned);
        // Where no window is expected, the ban text was put on the game's old handle, which now
        // belongs to notepad or is hidden. Reconnecting must then stay on, as a title suspends it
        // just when the look finds that window as FiveM's.
        Tick();
        EXPECT_EQ(monitorSession.reconnectSuspended, expected != os::kNoWindow);
    }
}

TEST_F(WindowViewTest, AWindowIsFiveMsByItsOwnersImageFileNameOrBecauseItsOwnerIsHeld) {
    using Windows = std::vector<os::WindowHandle>;
    // The game's window is left out of both lists because the loop adds it. An empty Looks
    // therefore means that the game's window is the sole result.
    struct Looks {
        Windows next;   // FiveM's shown windows beside the game's, on the next look
        Windows after;  // and on the look after it
    };
    struct Case {
        const char* name;
        std::function<Looks()> change;
    };
    const Case cases[] = {
        {"no image path can be read: the held game's window is still FiveM's",
         [] {
             // The reading fails from the first call on, so the file name can't decide and holding
             // the game's process has to.
             sim::FailCall(sim::Fault::ProcessImagePath, 1, true);
             return Looks{};
         }},
        {"a launcher not held, its path written with slashes",
         [] {
             const os::WindowHandle w =
                 sim::AddWindow(sim::AddProcess(L"FiveM.exe", L"C:/Jogos/FiveM/FiveM.exe"), 640, 480);
             return Looks{{w}, {w}};
         }},
        {"a launcher not held, its path a bare file name",
         [] {
             const os::WindowHandle w = sim::AddWindow(sim::AddProcess(L"FiveM.exe", L"FiveM.exe"), 640, 480);
             return Looks{{w}, {w}};
         }},
        {"a program in a folder named like FiveM's launcher",
         [] {
             // The launcher's name stands in the folder part alone. A search through the whole
             // path would match it; a comparison of the last part does not.
             sim::AddWindow(sim::AddProcess(L"notepad.exe", L"C:/FiveM.exe/notepad.exe"), 640, 480);
             return Looks{};
         }},
        {"a launcher whose image path could not be read once: asked again on the next look",
         [] {
             // The first look can't tell the owner and leaves the window out. The second reading
             // works, so the window appears on the look after, which shows that a failure is not
             // remembered as an answer.
             const os::WindowHandle w = sim::AddWindow(sim::AddProcess(L"FiveM.exe"), 640, 480);
             sim::FailCall(sim::Fault::ProcessImagePath);
             return Looks{{}, {w}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProgram();
        SetUp();
        Looks looks = c.change();
        // The two turns are two looks in a row, 250 ms apart, so the second one may rely on what
        // the first remembered.
        for (Windows* expected : {&looks.next, &looks.after}) {
            expected->insert(expected->begin(), gameWindow_);
            sim::AdvanceTick(250);
            // The shared look is created after the clock has moved and ends with the turn, so the
            // second turn looks at the windows again instead of reusing the first result.
            SharedLook look;
            Windows found;
            for (const ShownWindow& w : ShownFiveMWindows())
                found.push_back(w.handle);
            // The order in which windows are listed is not part of what is tested, so both lists
            // are sorted before they are compared.
            std::sort(found.begin(), found.end());
            std::sort(expected->begin(), expected->end());
            EXPECT_EQ(found, *expected);
        }
    }
}
