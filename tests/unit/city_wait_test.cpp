// The wait for the city under the simulated clock: an attempt spends nothing
// while the city's server does not answer; probes one at a time, spaced from
// 5 s growing to 30 s; the player told once, then once a minute; the deadline
// at 15 minutes; everything ended at once when reconnection stops.
#include "monitor/city_wait.h"

#include "engine_fixture.h"
#include "monitor/monitor_session.h"
#include "monitor/suspension.h"
#include "os/clock.h"

namespace {

constexpr const wchar_t* kWaitBegins = L"Aguardando a cidade responder em cidade.exemplo.com:30120...";
constexpr const wchar_t* kDeadline =
    L"Cidade sem resposta apos 15 min em cidade.exemplo.com:30120; a tentativa segue sem aguardar, dentro dos "
    L"limites de seguranca.";
constexpr std::uint32_t kTickMs = 250;

std::wstring MinuteLine(int minutes) {
    return L"Cidade ainda sem resposta ha " + std::to_wstring(minutes) +
           L" min em cidade.exemplo.com:30120; nenhuma tentativa gasta enquanto isso.";
}

}  // namespace

class CityWait : public EngineScenario {
protected:
    // Monitoring with automatic reconnection and FiveM closed: the first tick
    // begins the first attempt.
    void SetUp() override {
        EngineScenario::SetUp();
        UseWebhook();
        StartMonitoring(true);
        startTick_ = os::TickCount32();
    }

    // Milliseconds since monitoring started.
    std::uint32_t Elapsed() const { return os::TickCount32() - startTick_; }

    // Ticks for ms milliseconds, answering every probe that opens with NoAnswer
    // (probes are held); the start time of each probe is recorded.
    void TickUnanswered(std::uint32_t ms, std::vector<std::uint32_t>& starts) {
        for (std::uint32_t t = 0; t < ms; t += kTickMs) {
            const std::size_t before = sim::ServerProbesStarted().size();
            Tick();
            if (sim::ServerProbesStarted().size() > before) starts.push_back(Elapsed());
            while (sim::OpenServerProbes() > 0)
                sim::CompleteServerProbe(os::ServerProbeAnswer::NoAnswer);
        }
    }

    static bool AttemptSpent() {
        return monitorSession.attemptCount != 0 || Count(kPreparing) != 0 || !sim::ShellCalls().empty();
    }

    std::uint32_t startTick_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Ticks, CityWait, ::testing::Values(kPlainStart, kNearWrapStart, kTopBitStart), TickName);

TEST_P(CityWait, ACityThatAnswersCostsNoTickAndSaysNothing) {
    Tick();
    ASSERT_EQ(sim::ServerProbesStarted().size(), 1u);
    const sim::ServerProbeStart& probe = sim::ServerProbesStarted()[0];
    EXPECT_EQ(probe.host, L"cidade.exemplo.com");
    EXPECT_EQ(probe.port, 30120);
    EXPECT_EQ(probe.timeoutMs, 3000u);
    EXPECT_EQ(monitorSession.attemptCount, 1u);
    EXPECT_EQ(Count(kPreparing), 1u);
    EXPECT_EQ(Count(kWaitBegins), 0u);
    EXPECT_FALSE(IsWaitingForCity());
}

TEST_P(CityWait, ProbesAreSpacedFromFiveSecondsGrowingToThirtyAndNothingIsSpent) {
    sim::HoldServerProbes();
    std::vector<std::uint32_t> starts;
    TickUnanswered(4 * 60000, starts);
    // The first on the first tick, then 5, 10, 15, 20, 25 s apart, then every 30 s.
    const std::vector<std::uint32_t> expected = {250,    5250,   15250,  30250,  50250, 75250,
                                                 105250, 135250, 165250, 195250, 225250};
    EXPECT_EQ(starts, expected);
    EXPECT_FALSE(AttemptSpent());
    EXPECT_EQ(Count(kWaitBegins), 1u);
    for (int minute = 1; minute <= 3; ++minute)
        EXPECT_EQ(Count(MinuteLine(minute)), 1u) << minute;
    EXPECT_EQ(Count(MinuteLine(4)), 0u);
    EXPECT_TRUE(IsWaitingForCity());
    EXPECT_FALSE(monitorSession.reconnectSuspended);
}

TEST_P(CityWait, AProbeThatNeverAnswersHoldsTheOnlySlotAndNeverTheTick) {
    sim::HoldServerProbes();
    Tick(40);  // the first probe open for 9.75 s
    EXPECT_EQ(Count(kWaitBegins), 0u);
    EXPECT_FALSE(sim::ServerProbeStopRequested());
    EXPECT_FALSE(IsWaitingForCity());  // not yet a city that does not answer
    Tick();                            // 10 s: overdue, asked to stop, and the player is told of the wait
    EXPECT_TRUE(sim::ServerProbeStopRequested());
    EXPECT_EQ(Count(kWaitBegins), 1u);
    EXPECT_TRUE(IsWaitingForCity());
    Tick(4 * 60 * 4);
    EXPECT_EQ(sim::ServerProbesStarted().size(), 1u);
    EXPECT_EQ(Count(MinuteLine(4)), 1u);
    EXPECT_FALSE(AttemptSpent());
    // Its worker ends at last: the slot is free and the next probe starts at once.
    sim::CompleteServerProbe(os::ServerProbeAnswer::Answered);
    Tick();
    EXPECT_EQ(sim::ServerProbesStarted().size(), 2u);
    EXPECT_FALSE(AttemptSpent());  // the answer of a probe given up on counts for nothing
}

TEST_P(CityWait, TheDeadlineFallsExactlyFifteenMinutesAfterTheWaitBegan) {
    sim::SetServerProbeAnswer(os::ServerProbeAnswer::NoAnswer);
    Tick();
    const std::uint32_t began = os::TickCount32();
    ASSERT_EQ(Count(kWaitBegins), 1u);
    sim::AdvanceTick(15 * 60000 - 1 - kTickMs);
    // Ticks through the time up to 1 ms before the deadline.
    while (os::TickCount32() - began < 15 * 60000 - 1) {
        sim::AdvanceTick(1);
        MonitorTick();
    }
    EXPECT_EQ(Count(kDeadline), 0u);
    EXPECT_FALSE(AttemptSpent());
    sim::AdvanceTick(1);
    MonitorTick();
    EXPECT_EQ(Count(kDeadline), 1u);
    // Today's attempt on the same tick, within its limits.
    EXPECT_EQ(monitorSession.attemptCount, 1u);
    EXPECT_EQ(Count(kPreparing), 1u);
    EXPECT_EQ(Count(MinuteLine(14)), 1u);
    EXPECT_EQ(Count(MinuteLine(15)), 0u);
    EXPECT_FALSE(IsWaitingForCity());
}

TEST_P(CityWait, AnAnswerAfterTheWaitBringsTheAttemptOnTheSameTickWithOneNotice) {
    sim::HoldServerProbes();
    std::vector<std::uint32_t> starts;
    TickUnanswered(70000, starts);  // a little over a minute of silence
    ASSERT_TRUE(IsWaitingForCity());
    while (sim::OpenServerProbes() == 0)
        Tick();
    sim::CompleteServerProbe(os::ServerProbeAnswer::Answered);
    Tick();
    EXPECT_EQ(Count(L"Cidade respondeu em cidade.exemplo.com:30120 apos 1 min 15 s; reconectando."), 1u);
    EXPECT_EQ(monitorSession.attemptCount, 1u);
    EXPECT_EQ(Count(kPreparing), 1u);
    EXPECT_FALSE(IsWaitingForCity());
    Tick(80);
    EXPECT_EQ(sim::ShellCalls().size(), 1u);  // the one connect request
    ASSERT_TRUE(sim::WaitForHttpsPosts(3));   // start, answer, request notices
    EXPECT_EQ(NoticesContaining("VRQ: a cidade voltou a responder; reconectando."), 1u);
}

// Whatever ends automatic reconnection, or the need for it, ends the wait at
// once: the probe in flight is asked to stop, its late answer is dropped, and
// no probe follows.
struct Ending {
    const char* name;
    void (*end)();
};

TEST_P(CityWait, StoppingUntickingSuspendingOrFiveMOpenEndsTheWaitAndDropsTheLateAnswer) {
    const Ending endings[] = {
        {"stop", [] { ToggleMonitoring(); }},
        {"untick", [] { sim::ControlState(AutoReconnectBox).checked = false; }},
        {"suspend", [] { SuspendReconnect(L"Motivo."); }},
        {"FiveM opened by the player", [] { sim::AddProcess(L"FiveM.exe"); }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        SetUp();
        sim::HoldServerProbes();
        Tick();
        sim::CompleteServerProbe(os::ServerProbeAnswer::NoAnswer);
        Tick(20);  // the second probe opens 5 s after the first
        ASSERT_EQ(sim::OpenServerProbes(), 1u);
        ASSERT_TRUE(IsWaitingForCity());
        ending.end();
        Tick();
        EXPECT_TRUE(sim::ServerProbeStopRequested());
        EXPECT_FALSE(IsWaitingForCity());
        sim::CompleteServerProbe(os::ServerProbeAnswer::Answered);
        Tick(20 * 60 * 4);
        EXPECT_EQ(sim::ServerProbesStarted().size(), 2u);
        EXPECT_EQ(Count(L"Cidade respondeu em cidade.exemplo.com:30120 apos 5 s; reconectando."), 0u);
        EXPECT_EQ(Count(kDeadline), 0u);
        EXPECT_FALSE(AttemptSpent());
    }
}

TEST_P(CityWait, TickingTheBoxAgainBeginsANewWaitOnceTheOldProbeHasEnded) {
    sim::HoldServerProbes();
    Tick();
    sim::ControlState(AutoReconnectBox).checked = false;
    Tick();
    sim::ControlState(AutoReconnectBox).checked = true;
    Tick(40);
    EXPECT_EQ(sim::ServerProbesStarted().size(), 1u);  // the first probe still holds the slot
    sim::CompleteServerProbe(os::ServerProbeAnswer::Answered);
    Tick();
    ASSERT_EQ(sim::ServerProbesStarted().size(), 2u);
    sim::CompleteServerProbe(os::ServerProbeAnswer::Answered);
    Tick(20);
    EXPECT_EQ(monitorSession.attemptCount, 1u);
}

// The probe of an earlier wait hangs (a name that never resolves): the new
// wait cannot ask yet, and tells the player all the same.
TEST_P(CityWait, AProbeLeftHangingByAnEarlierWaitCountsAsSilenceForTheNext) {
    sim::HoldServerProbes();
    Tick();
    sim::ControlState(AutoReconnectBox).checked = false;
    Tick();
    sim::ControlState(AutoReconnectBox).checked = true;
    Tick();
    ASSERT_FALSE(IsWaitingForCity());
    Tick(40);  // 10 s after the hanging probe began
    EXPECT_TRUE(IsWaitingForCity());
    EXPECT_EQ(Count(kWaitBegins), 1u);
    Tick(60 * 4);
    EXPECT_EQ(Count(MinuteLine(1)), 1u);
    EXPECT_EQ(sim::ServerProbesStarted().size(), 1u);  // still the one slot
    EXPECT_FALSE(AttemptSpent());
}

TEST_P(CityWait, AnAddressThatCannotBeAskedKeepsTodaysTimingWithOneLine) {
    struct Case {
        const wchar_t* address;
        std::size_t probes;
        const wchar_t* line;
    };
    const Case cases[] = {
        {L"abc123", 0,
         L"Endereco sem servidor proprio para consultar (codigo ou link cfx.re); tentativa segue sem aguardar a "
         L"cidade."},
        {L"minha-cidade.users.cfx.re", 0,
         L"Endereco sem servidor proprio para consultar (codigo ou link cfx.re); tentativa segue sem aguardar a "
         L"cidade."},
        {L"nao-existe.exemplo:30120", 1,
         L"Nome da cidade nao encontrado (nao-existe.exemplo); tentativa segue sem "
         L"aguardar a cidade."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.address));
        SetUp();
        sim::ControlState(ServerEdit).text = c.address;
        sim::SetServerProbeAnswer(os::ServerProbeAnswer::NameNotResolved);
        Tick();
        EXPECT_EQ(sim::ServerProbesStarted().size(), c.probes);
        EXPECT_EQ(Count(c.line), 1u);
        EXPECT_EQ(monitorSession.attemptCount, 1u);
        EXPECT_EQ(Messages().back(), kPreparing);
    }
}

TEST_P(CityWait, NoWorkerForAProbeCountsAsSilenceAndTheNextIsTriedAtItsTime) {
    sim::FailCall(sim::Fault::StartServerProbe);
    Tick();
    EXPECT_EQ(Count(kWaitBegins), 1u);
    EXPECT_TRUE(sim::ServerProbesStarted().empty());
    Tick(19);
    EXPECT_TRUE(sim::ServerProbesStarted().empty());
    Tick();  // 5 s later, answered at once
    EXPECT_EQ(sim::ServerProbesStarted().size(), 1u);
    EXPECT_EQ(monitorSession.attemptCount, 1u);
}

// The city answered, but the attempt could not go on that tick (the network
// dropped): the answer lets through only an attempt at that address within the
// minute; any other waits for its own city.
TEST_P(CityWait, AnAnswerClearsOnlyItsAddressAndOnlyForAMinute) {
    struct Case {
        const char* name;
        const wchar_t* address;
        std::uint32_t networkDownMs;
        bool cleared;
    };
    const Case cases[] = {
        {"the same address at once", L"cidade.exemplo.com:30120", 0, true},
        {"another address", L"outra.exemplo.com:30125", 0, false},
        {"the same address a minute later", L"cidade.exemplo.com:30120", 60000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        sim::HoldServerProbes();
        Tick();
        sim::CompleteServerProbe(os::ServerProbeAnswer::Answered);
        sim::SetInternetConnected(false);
        Tick();  // the answer, and no attempt without the network
        ASSERT_EQ(monitorSession.attemptCount, 0u);
        sim::ControlState(ServerEdit).text = c.address;
        for (std::uint32_t down = 0; down < c.networkDownMs; down += kTickMs)
            Tick();
        sim::SetInternetConnected(true);
        Tick(40);
        EXPECT_EQ(monitorSession.attemptCount, c.cleared ? 1u : 0u);
        EXPECT_EQ(sim::ServerProbesStarted().size(), c.cleared ? 1u : 2u);
    }
}

TEST_P(CityWait, AnotherAddressTypedDuringTheWaitBeginsItsOwnWait) {
    sim::SetServerProbeAnswer(os::ServerProbeAnswer::NoAnswer);
    Tick();
    sim::ControlState(ServerEdit).text = L"outra.exemplo.com:30125";
    Tick(20);  // the next attempt reads the new address
    ASSERT_FALSE(sim::ServerProbesStarted().empty());
    EXPECT_EQ(sim::ServerProbesStarted().back().host, L"outra.exemplo.com");
    EXPECT_EQ(sim::ServerProbesStarted().back().port, 30125);
    EXPECT_EQ(Count(L"Aguardando a cidade responder em outra.exemplo.com:30125..."), 1u);
}

// The join fails while its request loads (the city went down again between the
// answer and the join): the client at its menu is ended under the recovery's
// limit, and the next attempt waits for the city before it spends anything.
TEST_P(CityWait, AFailedJoinWaitsForTheCityAgainAndTheNextAttemptKeepsTheLimits) {
    const std::wstring log = sim::TempFolder() + L"\\Local\\FiveM\\FiveM.app\\logs\\CitizenFX.log";
    sim::SetEnvironmentVariable(L"LOCALAPPDATA", sim::TempFolder() + L"\\Local");
    sim::PutFile(log, "inicio\r\n");
    Tick(20);  // the first attempt, its request, and the log followed
    ASSERT_EQ(sim::ShellCalls().size(), 1u);
    sim::AddProcess(L"FiveM.exe");  // the client opens at its menu
    Tick(12);
    sim::AppendToFile(log,
                      "[    61002] [b2699_GTAProcess]  UV loop: httpClient/ OnConnectionError: connection lost\r\n");
    sim::SetServerProbeAnswer(os::ServerProbeAnswer::NoAnswer);
    ASSERT_GT(TicksUntil(L"Recuperacao: encerrado somente processo FiveM: fivem.exe", 80), 0);
    EXPECT_EQ(Count(L"RR/desconexao confirmada em log local: recuperacao FiveM agendada (tentativa 1/3)."), 1u);
    ASSERT_GT(TicksUntil(kWaitBegins, 80), 0);
    Tick(4 * 60 * 4);
    EXPECT_EQ(monitorSession.attemptCount, 1u);
    EXPECT_EQ(sim::ShellCalls().size(), 1u);
    sim::SetServerProbeAnswer(os::ServerProbeAnswer::Answered);
    Tick(30 * 4 + 8);
    EXPECT_EQ(monitorSession.attemptCount, 2u);
    EXPECT_EQ(sim::ShellCalls().size(), 2u);
    EXPECT_FALSE(monitorSession.reconnectSuspended);
}
