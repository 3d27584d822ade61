/*
 * Feeds recognised texts, errors and hung readings to the OCR reader and checks what it logs,
 * requests or suspends. Ticks start a reading on the game's window, the test completes or breaks
 * it through the simulator, and a later tick collects the result from monitorSession.ocrTask and
 * acts on it. That one task is why a pending reading holds back the next. Tests of ordinary
 * behaviour use Tick, which moves the clock by 250 ms; those that need exact milliseconds advance
 * the clock themselves and call OcrReaderTick.
 */
#include "monitor/ocr_reader.h"

#include <chrono>
#include <thread>

#include "detect/phrase_book.h"

#include "engine_fixture.h"
#include "os/clock.h"

namespace {

// The log lines are compared whole, so a change of wording in the reader has to be made here too.
constexpr const wchar_t* kAuthorised = L"OCR: RR confirmado; recuperacao autorizada em 5 segundos.";
constexpr const wchar_t* kNotAuthorised = L"OCR: RR confirmado; reconexao desativada.";
constexpr const wchar_t* kNoLanguage = L"Nenhum idioma OCR instalado no Windows.";
constexpr const wchar_t* kOverdue = L"OCR indisponivel: Reconhecimento OCR sem resposta; leitura cancelada.";

}  // namespace

// A game with its window on screen and monitoring on; readings are completed by the test.
class OcrReaderTest : public EngineTest {
protected:
    // The table tests call this again for each case to get a new run. Monitoring starts last, so
    // the first tick already finds a window to read.
    void SetUp() override {
        EngineTest::SetUp();
        Launcher();
        window_ = sim::AddWindow(Game(), 1280, 720);
        StartMonitoring(true);
    }

    // Ticks until a reading has started; false if none started within 6 s.
    static bool TickUntilReadingStarts() {
        // Comparing with the count so far, not with zero, makes this work for later readings as
        // well. The 24 ticks cover the 5 s spacing between starts with a second to spare. These
        // ticks also collect a reading that the test has just completed.
        const std::size_t before = sim::OcrReadingsStarted().size();
        for (int i = 0; i < 24; ++i) {
            Tick();
            if (sim::OcrReadingsStarted().size() > before) return true;
        }
        return false;
    }

    // Monitoring has to be on when this is called: the toggle would otherwise start a run instead
    // of ending one.
    void Restart(bool autoReconnect) {
        ToggleMonitoring();
        StartMonitoring(autoReconnect);
    }

    // A reading of the text is collected: the reader logs lastLine, or nothing when it is empty.
    void ExpectAReadingToLog(const std::wstring& text, const std::wstring& lastLine) {
        ASSERT_TRUE(TickUntilReadingStarts());
        // Counted once the reading is under way, so that lines logged while waiting for it are not
        // taken for its result.
        const std::size_t before = Messages().size();
        sim::CompleteOcrReading({text, L"", window_});
        Tick();
        const std::vector<std::wstring> after = Messages();
        // The bool adds one expected line, or none when lastLine is empty.
        EXPECT_EQ(after.size(), before + !lastLine.empty());
        if (!lastLine.empty()) {
            EXPECT_EQ(after.back(), lastLine);
        }
    }

    os::WindowHandle window_ = os::kNoWindow;
};

// A punishment or a restart counts only on a disconnect screen, since the same words may appear
// during play. The licence restriction needs no such screen and wins over the others: the case
// that also says "Connection lost: server restarting" suspends and requests nothing.
TEST_F(OcrReaderTest, WhatARecognisedTextLeadsTo) {
    const std::wstring banned = std::wstring(L"Indicio explicito de punicao administrativa.") + kSuspended;
    const std::wstring licence = std::wstring(L"Restricao de licenca da plataforma.") + kSuspended;
    struct Case {
        const char* name;
        std::wstring text;
        bool autoReconnect;
        std::wstring lastLine;  // empty: the reader did nothing
        // This is true even for the restart without automatic reconnection: the request is raised
        // there too, and only the log line differs.
        bool requested;
    };
    const Case cases[] = {
        {"restart on a disconnect screen", L"Disconnected by server: Server restarting", true, kAuthorised, true},
        {"the same without automatic reconnection", L"DISCONNECTED BY SERVER\nserver restarting", false, kNotAuthorised,
         true},
        {"a ban without a disconnect screen", L"You have been banned", true, L"", false},
        {"a ban on a disconnect screen", L"Connection lost. You have been banned", true, banned, false},
        {"a kick on a timed-out screen", L"Connection timed out. You have been kicked", true, banned, false},
        {"a restart with the log's wording only", L"Disconnected: server restarting", true, L"", false},
        {"the licence restriction, whatever else", L"Connection lost: server restarting. Platform License Agreement",
         true, licence, false},
        {"a disconnection without reason", L"Connection timed out", true, L"", false},
        {"a disconnect screen that gives no restart", L"Disconnected by server: ate logo", true, L"", false},
        {"a restart announced on a disconnect screen", L"Connection timed out. Server restarting in 5 minutes", true,
         L"", false},
        {"a restart notice", L"Server restarting in 5 minutes", true, L"", false},
        {"nothing read", L"", true, L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // SetUp has started a run with reconnection on, so only the cases without it need another
        // start.
        if (!c.autoReconnect) Restart(false);
        ExpectAReadingToLog(c.text, c.lastLine);
        EXPECT_EQ(monitorSession.recoveryRequest.requested, c.requested);
    }
}

// The pairs sit either side of two limits, 360 s after a connect request and 120 s after a
// recovery. The tick that collects the reading adds 250 ms, which leaves each on its own side:
// 359,000 becomes 359,250 and 119,000 becomes 119,250.
TEST_F(OcrReaderTest, ARestartIsLeftAloneWhileARecoveryIsUnderWayOrTheGameLoads) {
    struct Case {
        const char* name;
        // The lambdas capture nothing and so convert to plain function pointers; they work on the
        // global monitorSession.
        void (*arrange)();
        bool requested;
    };
    const Case cases[] = {
        {"within the load window", [] { monitorSession.connectRequestTick = os::TickCount32() - 359000; }, false},
        {"after the load window", [] { monitorSession.connectRequestTick = os::TickCount32() - 361000; }, true},
        {"a recovery pending", [] { monitorSession.scheduledRecovery.pending = true; }, false},
        {"a recovery 120 s ago", [] { monitorSession.lastRecoveryTick = os::TickCount32() - 119000; }, false},
        {"a recovery longer ago", [] { monitorSession.lastRecoveryTick = os::TickCount32() - 121000; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_TRUE(TickUntilReadingStarts());
        // Arranged after the reading has started, because starting a run resets these ticks. It
        // also shows that the state is judged when the result is collected, not when the reading
        // began.
        c.arrange();
        sim::CompleteOcrReading({L"Disconnected by server: server restarting", L"", window_});
        Tick();
        EXPECT_EQ(monitorSession.recoveryRequest.requested, c.requested);
        // The fifth case can expect a count of 1 after the second logged the same line only
        // because SetUp empties the log.
        EXPECT_EQ(Count(kAuthorised), c.requested ? 1u : 0u);
    }
}

TEST_F(OcrReaderTest, AnAlreadyRequestedRecoveryKeepsItsTime) {
    ASSERT_TRUE(TickUntilReadingStarts());
    // Raised a second ago: still settling after this tick.
    const std::uint32_t raised = os::TickCount32() - 1000;
    monitorSession.recoveryRequest = RecoveryRequest{.requested = true, .tick = raised};
    sim::CompleteOcrReading({L"Disconnected by server: server restarting", L"", window_});
    Tick();
    ASSERT_TRUE(monitorSession.recoveryRequest.requested);
    // If a new sighting moved the tick, repeated readings of the same screen could keep putting
    // the recovery off.
    EXPECT_EQ(monitorSession.recoveryRequest.tick, raised);
    EXPECT_EQ(Count(kAuthorised), 0u);
}

// Three different problems occur in the first run: no language, a failure text and a reading that
// ends without a result. Only the first is logged. The restart clears the reported flag, so the
// next problem is logged again.
TEST_F(OcrReaderTest, OneProblemLinePerMonitoringRun) {
    ASSERT_TRUE(TickUntilReadingStarts());
    sim::CompleteOcrReading({L"", kNoLanguage, window_});
    ASSERT_TRUE(TickUntilReadingStarts());
    sim::CompleteOcrReading({L"", L"Falha no OCR.", window_});
    ASSERT_TRUE(TickUntilReadingStarts());
    sim::BreakOcrReading();
    Tick();
    EXPECT_EQ(Count(std::wstring(L"OCR indisponivel: ") + kNoLanguage), 1u);
    EXPECT_EQ(Count(L"OCR indisponivel: Falha no OCR."), 0u);

    Restart(true);
    ASSERT_TRUE(TickUntilReadingStarts());
    sim::BreakOcrReading();
    Tick();
    EXPECT_EQ(Messages().back(), L"OCR indisponivel: Falha ao receber resultado OCR.");
}

// A recognition that never completes would hold back every later reading.
TEST_F(OcrReaderTest, AReadingThatNeverEndsIsStoppedAfter10SecondsWithOneLineAndReadingsResume) {
    ASSERT_TRUE(TickUntilReadingStarts());
    // 39 ticks are 9,750 ms; the next one reaches the 10,000 ms limit.
    Tick(39);
    EXPECT_FALSE(sim::OcrReadingStopRequested());
    EXPECT_EQ(Count(kOverdue), 0u);
    Tick();
    EXPECT_TRUE(sim::OcrReadingStopRequested());
    EXPECT_EQ(Messages().back(), kOverdue);

    // Until its worker has ended no other reading starts, and nothing more is said.
    Tick(40);
    EXPECT_EQ(sim::OcrReadingsStarted().size(), 1u);
    EXPECT_EQ(Count(kOverdue), 1u);
    // The worker's late answer is dropped, and the next reading starts at once.
    const std::size_t lines = Messages().size();
    // The late answer carries both a ban and an error, so that acting on either would show, as a
    // suspension or as a new line.
    sim::CompleteOcrReading({L"Connection lost. You have been banned", L"Falha no OCR.", window_});
    Tick();
    EXPECT_FALSE(monitorSession.reconnectSuspended);
    EXPECT_EQ(Messages().size(), lines);
    // The 5 s spacing ran out long ago, so the tick that drops the late answer also starts the
    // next reading.
    ASSERT_EQ(sim::OcrReadingsStarted().size(), 2u);
    EXPECT_FALSE(sim::OcrReadingStopRequested());
    sim::CompleteOcrReading({L"Connection lost. You have been banned", L"", window_});
    Tick();
    // A suspension does not end the readings: another one still starts below.
    EXPECT_TRUE(monitorSession.reconnectSuspended);

    // Another hung reading in the same run is stopped too, without a second line.
    ASSERT_TRUE(TickUntilReadingStarts());
    Tick(40);
    EXPECT_TRUE(sim::OcrReadingStopRequested());
    EXPECT_EQ(Count(kOverdue), 1u);
}

// Tick moves in steps of 250 ms and could not tell 9,999 ms from 10,000, so the clock is advanced
// by hand.
TEST_F(OcrReaderTest, AReadingIsOverdueTenSecondsAfterItsStartToTheMillisecond) {
    ASSERT_TRUE(TickUntilReadingStarts());
    sim::AdvanceTick(9999);
    OcrReaderTick();
    EXPECT_FALSE(sim::OcrReadingStopRequested());
    sim::AdvanceTick(1);
    OcrReaderTick();
    EXPECT_TRUE(sim::OcrReadingStopRequested());
}

TEST_F(OcrReaderTest, AHungReadingIsStoppedSilentlyWhileMonitoringIsOff) {
    ASSERT_TRUE(TickUntilReadingStarts());
    ToggleMonitoring();
    // The overdue check goes on without a run, so a hung worker is still told to stop; only the
    // log line is held back.
    Tick(40);
    EXPECT_TRUE(sim::OcrReadingStopRequested());
    EXPECT_EQ(Count(kOverdue), 0u);
}

// The sim's reading never ends: the wait at exit gives up after its bound.
TEST_F(OcrReaderTest, AtExitAHungReadingIsAskedToStopAndWaitedForOnlySoLong) {
    ASSERT_TRUE(TickUntilReadingStarts());
    FinishOcrReading();
    // Getting here is half the test, as a wait without a bound would hang in the call above.
    EXPECT_TRUE(sim::OcrReadingStopRequested());
}

TEST_F(OcrReaderTest, AWorkerThatCannotStartIsReportedOnce) {
    sim::FailCall(sim::Fault::StartWindowTextReading, 1, true);
    // 60 ticks are 15 s, time for several attempts at the 5 s spacing, yet one line is logged.
    Tick(60);
    EXPECT_EQ(Count(L"OCR: falha ao iniciar tarefa."), 1u);
    EXPECT_TRUE(sim::OcrReadingsStarted().empty());
}

TEST_F(OcrReaderTest, AResultIsDroppedWhenMonitoringIsOffOrTheWindowHasGone) {
    ASSERT_TRUE(TickUntilReadingStarts());
    ToggleMonitoring();
    // A ban and an error together: with monitoring off, neither the suspension nor the problem
    // line may follow.
    sim::CompleteOcrReading({L"Connection lost. You have been banned", kNoLanguage, window_});
    OcrReaderTick();
    // Taking the result leaves the future invalid. A dropped result has to be taken all the same,
    // or the task would hold back later readings.
    EXPECT_FALSE(monitorSession.ocrTask.valid());
    EXPECT_FALSE(monitorSession.reconnectSuspended);
    EXPECT_EQ(Count(std::wstring(L"OCR indisponivel: ") + kNoLanguage), 0u);

    StartMonitoring(true);
    ASSERT_TRUE(TickUntilReadingStarts());
    // The window goes before the reading completes, so the result names a window that no longer
    // exists.
    sim::RemoveWindow(window_);
    sim::CompleteOcrReading({L"Connection lost. You have been banned", L"", window_});
    Tick();
    EXPECT_FALSE(monitorSession.reconnectSuspended);
}

TEST_F(OcrReaderTest, AReadingStartedInOneRunIsCollectedInTheNext) {
    ASSERT_TRUE(TickUntilReadingStarts());
    Restart(true);
    Tick();
    // A new run looks for a window on its first tick, so only the pending task keeps a second
    // reading from starting here.
    EXPECT_EQ(sim::OcrReadingsStarted().size(), 1u);  // the first is still pending
    sim::CompleteOcrReading({L"Connection lost. You have been banned", L"", window_});
    Tick();
    EXPECT_TRUE(monitorSession.reconnectSuspended);
}

TEST_F(OcrReaderTest, AtTheEndAReadingStillRunningIsWaitedFor) {
    FinishOcrReading();  // nothing running: nothing to wait for
    ASSERT_TRUE(TickUntilReadingStarts());
    // FinishOcrReading blocks this thread, so the reading has to be completed from another. The
    // sleep gives the wait time to begin first.
    std::thread worker([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sim::CompleteOcrReading({L"", L"", window_});
    });
    FinishOcrReading();
    // Checked before the join: after it the reading would be complete whether or not
    // FinishOcrReading had waited. The call leaves the future valid, so it can still be queried
    // here.
    const bool done = monitorSession.ocrTask.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    worker.join();
    EXPECT_TRUE(done);
}

// Each test here runs from two starting ticks, one of them shortly before the 32-bit tick count
// wraps to zero.
class OcrReaderSpacing : public EngineScenario {};

TEST_P(OcrReaderSpacing, OneReadingAtATimeAndOneStartEvery5Seconds) {
    Launcher();
    const std::uint32_t game = Game();
    StartMonitoring(false);

    // Without a window the reader still waits 5 s before its next look.
    Tick();
    EXPECT_TRUE(sim::OcrReadingsStarted().empty());
    // A look that finds no window still sets lastOcrStartTick, and this is what spaces out the
    // looks.
    const std::uint32_t firstLook = monitorSession.lastOcrStartTick;
    EXPECT_EQ(firstLook, os::TickCount32());
    const os::WindowHandle window = sim::AddWindow(game, 1280, 720);
    // The window is there now, but 19 ticks are only 4,750 ms since the last look; the 20th makes
    // it 5,000.
    Tick(19);
    EXPECT_TRUE(sim::OcrReadingsStarted().empty());
    Tick();
    ASSERT_EQ(sim::OcrReadingsStarted(), std::vector<os::WindowHandle>{window});
    // The unsigned difference is 5000 even when the tick count has wrapped between the two looks.
    EXPECT_EQ(monitorSession.lastOcrStartTick - firstLook, 5000u);

    // A pending reading holds back the next, however long it takes.
    Tick(80);
    EXPECT_EQ(sim::OcrReadingsStarted().size(), 1u);
    sim::CompleteOcrReading({L"", L"", window});
    Tick();
    EXPECT_EQ(sim::OcrReadingsStarted().size(), 2u);  // collected and started again in the same tick
    sim::CompleteOcrReading({L"", L"", window});
    // The spacing runs from the start of the second reading, not from its completion.
    Tick(19);
    EXPECT_EQ(sim::OcrReadingsStarted().size(), 2u);
    Tick();
    EXPECT_EQ(sim::OcrReadingsStarted().size(), 3u);
}

// A late timer tick is no reason to start sooner: the spacing is kept to the millisecond.
TEST_P(OcrReaderSpacing, TheNextStartIsDueFiveSecondsAfterTheLastToTheMillisecond) {
    Launcher();
    const os::WindowHandle window = sim::AddWindow(Game(), 1280, 720);
    StartMonitoring(false);
    OcrReaderTick();
    ASSERT_EQ(sim::OcrReadingsStarted().size(), 1u);
    sim::CompleteOcrReading({L"", L"", window});
    // The reading is already complete, so at 4,999 ms the spacing alone holds back the next.
    sim::AdvanceTick(4999);
    OcrReaderTick();
    EXPECT_EQ(sim::OcrReadingsStarted().size(), 1u);
    sim::AdvanceTick(1);
    OcrReaderTick();
    EXPECT_EQ(sim::OcrReadingsStarted().size(), 2u);
}

TEST_P(OcrReaderSpacing, NoReadingOfAMinimisedOrTooSmallWindow) {
    Launcher();
    const std::uint32_t game = Game();
    // Other tests read a window of this size, so it is being minimised that keeps this one out;
    // the 390 by 500 one is too small.
    sim::AddWindow(game, 1280, 720, true, true);
    sim::AddWindow(game, 390, 500);
    StartMonitoring(false);
    // Ten seconds leave room for more than one look, so a reading that was merely late would be
    // caught too.
    Tick(40);
    EXPECT_TRUE(sim::OcrReadingsStarted().empty());
}

INSTANTIATE_TEST_SUITE_P(Ticks, OcrReaderSpacing, ::testing::Values(kPlainStart, kNearWrapStart), TickName);

// A disconnect phrase of the phrase book makes a disconnect screen too.
TEST_F(OcrReaderTest, ThePhraseBooksDisconnectPhrasesShowADisconnectScreen) {
    // One phrase a line, then a tab and its kind, in UTF-8 bytes. The space after \xAA ends the
    // hex escape.
    const std::string phrases =
        "Voc\xC3\xAA foi desconectado\tdesconexao\nServidor desligando\treinicio\nVoc\xC3\xAA foi banido\tpunicao\n";
    struct Case {
        const wchar_t* text;
        std::wstring lastLine;  // empty: the reader did nothing
    };
    // The second case differs from the file in letter case and has a line break between its
    // phrases, and still matches. The last contains the restart phrase but no disconnect phrase,
    // so nothing happens.
    const Case cases[] = {
        {L"Voc\u00EA foi banido deste servidor", L""},  // no disconnect screen
        {L"VOC\u00CA FOI DESCONECTADO\r\nServidor desligando (agendado)", kAuthorised},
        {L"Voc\u00EA foi desconectado. Voc\u00EA foi banido",
         std::wstring(L"Indicio explicito de punicao administrativa.") + kSuspended},
        {L"Disconnected: Servidor desligando", L""},  // the log's wording only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.text));
        SetUp();
        // The file is written after SetUp and loaded before the reading is collected, so that its
        // phrases are the ones the text is judged by.
        sim::PutFile(DataDir + L"\\frases.tsv", phrases);
        LoadPhraseBook();
        ExpectAReadingToLog(c.text, c.lastLine);
    }
}
