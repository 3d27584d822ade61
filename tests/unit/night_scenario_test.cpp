// A night through the real engine on the simulated machine: the player leaves
// VRQ on at 22:00 with the game in the city; the city restarts at 02:00, and
// again at 03:30, when its server takes two minutes to come back; the
// connection drops at 05:10; a kick at 08:30 ends it. Three reconnections, the
// run's limit. Between the events the clock runs in steps of 5 s; around them,
// tick by tick. Its history is the panel page's fixture (tests/panel/night-history.json).
#include <fstream>
#include <functional>
#include <iterator>

#include "base/history_line.h"
#include "detect/phrase_book.h"
#include "engine_fixture.h"
#include "monitor/reconnect_attempt.h"
#include "monitor/process_inspection.h"
#include "os/clock.h"
#include "panel/panel_history.h"

namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 3600;

// The night's moments, in seconds after 22:00.
constexpr std::int64_t kFirstRestart = 4 * kHour;                // 02:00
constexpr std::int64_t kSecondRestart = 5 * kHour + 30 * kMinute;  // 03:30
constexpr std::int64_t kCityBack = kSecondRestart + 2 * kMinute;  // 03:32
constexpr std::int64_t kDrop = 7 * kHour + 10 * kMinute;          // 05:10
constexpr std::int64_t kKick = 10 * kHour + 30 * kMinute;         // 08:30
constexpr std::int64_t kMorning = 10 * kHour + 40 * kMinute;      // 08:40

std::string ReadText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

class NightThroughTheEngine : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The phrase book VRQ ships, as the program loads it at start.
        ASSERT_GT(AddPhraseFile(ReadText(VRQ_PHRASEBOOK_TSV)), 0u);
        sim::SetLocalTime({2025, 3, 7, 22, 0, 0, 0});  // São Paulo, -03:00
        sim::SetUtcTime({2025, 3, 8, 1, 0, 0, 0});
        sim::RunWallClockWithTick();
        sim::SetEnvironmentVariable(L"LOCALAPPDATA", sim::TempFolder() + L"\\Local");
        sim::SetShellHandler([this](const sim::ShellCall& call) {
            if (call.viaExplorer) Later(1000, [this] { StartClient(); });
        });
        Launcher();
        Game();
        ClientLogs("[c-scripting-core] Connected to the server");
        StartMonitoring(true);
    }

    static std::wstring ClientLog() { return sim::TempFolder() + L"\\Local\\FiveM\\FiveM.app\\logs\\CitizenFX.log"; }
    static void ClientLogs(const std::string& line) {
        const auto before = sim::FileBytes(ClientLog());
        sim::PutFile(ClientLog(), before.value_or("") + "[   " + std::to_string(os::TickCount32()) + "] " + line + "\r\n");
    }

    // The game client started on fivem://connect/: 15 s later it joins (its
    // game process starts) if the city's server is up, and otherwise logs its
    // failed handshake and stays at its menu.
    void StartClient() {
        Launcher();
        Later(15000, [this] {
            if (!cityUp_) {
                ClientLogs("[net] Connection rejected by server: Failed handshake to server. Couldn't connect to server.");
                return;
            }
            Game();
            ClientLogs("[c-scripting-core] Connected to the server");
        });
    }

    // The city's server, as VRQ's probe of it and the client find it.
    void SetCityUp(bool up) {
        cityUp_ = up;
        sim::SetServerProbeAnswer(up ? os::ServerProbeAnswer::Answered : os::ServerProbeAnswer::NoAnswer);
    }

    void Later(std::uint32_t milliseconds, std::function<void()> action) {
        world_.push_back({elapsed_ + milliseconds, std::move(action)});
    }

    // One timer tick after this many milliseconds, with whatever the world does meanwhile.
    void Step(std::uint32_t milliseconds) {
        sim::AdvanceTick(milliseconds);
        elapsed_ += milliseconds;
        for (std::size_t i = 0; i < world_.size();) {
            if (world_[i].at > elapsed_) {
                ++i;
                continue;
            }
            const auto action = std::move(world_[i].action);
            world_.erase(world_.begin() + static_cast<std::ptrdiff_t>(i));
            action();
        }
        MonitorTick();
    }

    // The quiet hours, in steps of 5 s, up to this second of the night.
    void QuietUntil(std::int64_t second) {
        while (elapsed_ + 5000 <= static_cast<std::uint64_t>(second) * 1000)
            Step(5000);
        Step(static_cast<std::uint32_t>(second * 1000 - static_cast<std::int64_t>(elapsed_)));
    }

    // Ticks of 250 ms until the condition holds; how many it took, or -1 after the limit.
    int TicksUntilTrue(const std::function<bool()>& condition, int limit) {
        for (int i = 1; i <= limit; ++i) {
            Step(250);
            if (condition()) return i;
        }
        return -1;
    }

    // The game process runs: what "in the city" means to the engine.
    static bool IsInTheCity() { return IsFiveMGameRunning(); }

    // The city restarted or the connection dropped: VRQ confirms it from the
    // log and ends FiveM's two processes.
    void ExpectRecoveryAfter(const std::string& logLine) {
        requests_ = sim::ShellCalls().size();
        ended_ = sim::Terminations().size();
        ClientLogs(logLine);
        // The watcher reads the log every 2.5 s; the request settles for 5 s.
        EXPECT_GT(TicksUntilTrue([] { return monitorSession.recoveryRequest.requested; }, 11), 0);
        EXPECT_EQ(LastState(), "recuperando");
        EXPECT_GT(TicksUntilTrue([&] { return sim::Terminations().size() == ended_ + 2; }, 21), 0);
        EXPECT_FALSE(IsInTheCity());
    }

    // VRQ spends one attempt, within this many ticks, and the player is back
    // in the city, without a suspension; nothing more happens in the 7 minutes after.
    void ExpectBackInTheCity(std::uint32_t attempt, int requestWithin) {
        EXPECT_GT(TicksUntilTrue([&] { return sim::ShellCalls().size() == requests_ + 1; }, requestWithin), 0);
        EXPECT_EQ(monitorSession.attemptCount, attempt);
        // Launcher after 1 s, game 15 s later: back in the city.
        EXPECT_GT(TicksUntilTrue([] { return IsInTheCity(); }, 70), 60);
        EXPECT_EQ(LastState(), "jogo");
        for (int i = 0; i < 7 * 60 * 4; ++i) {
            Step(250);
            ASSERT_TRUE(IsInTheCity()) << i;
        }
        EXPECT_EQ(sim::ShellCalls().size(), requests_ + 1);
        EXPECT_EQ(sim::Terminations().size(), ended_ + 2);
        EXPECT_EQ(monitorSession.attemptCount, attempt);
        EXPECT_FALSE(monitorSession.reconnectSuspended);
    }

    static std::string LastState() {
        std::string state;
        for (const std::string& line : FileLines(L"historico.tsv")) {
            const auto entry = ParseHistoryLine(line);
            if (entry && !entry->isEvent) state = ToLatin1(entry->name);
        }
        return state;
    }

    struct Happening {
        std::uint64_t at;
        std::function<void()> action;
    };
    std::vector<Happening> world_;
    std::uint64_t elapsed_ = 0;
    bool cityUp_ = true;
    std::size_t requests_ = 0;
    std::size_t ended_ = 0;
};

TEST_F(NightThroughTheEngine, ThreeReconnectionsAndASuspensionAtTheKick) {
    EXPECT_EQ(LastState(), "jogo");
    QuietUntil(kFirstRestart);
    ExpectRecoveryAfter("[net] Server restarting - Disconnected by server: RR");
    ExpectBackInTheCity(1, 21);

    // The server is down for two minutes: VRQ waits for it, tick by tick,
    // without a request or an attempt, and joins once it answers.
    QuietUntil(kSecondRestart);
    SetCityUp(false);
    ExpectRecoveryAfter("[net] Server restarting - Disconnected by server: Reinicio agendado");
    EXPECT_GT(TicksUntilTrue([] { return LastState() == "aguardando"; }, 21), 0);
    while (elapsed_ < static_cast<std::uint64_t>(kCityBack) * 1000) {
        Step(250);
        ASSERT_EQ(sim::ShellCalls().size(), requests_);
        ASSERT_EQ(monitorSession.attemptCount, 1u);
        ASSERT_EQ(LastState(), "aguardando");
    }
    SetCityUp(true);
    // The probes are at most 30 s apart: a request within them, the game 16 s later.
    ExpectBackInTheCity(2, 30 * 4 + 4);

    QuietUntil(kDrop);
    ExpectRecoveryAfter("[net] Disconnected by server: Server->client connection timed out. Last seen 45102 msec ago.");
    ExpectBackInTheCity(3, 21);

    // The kick: suspended within a scan of the log; nothing is ended or opened again.
    QuietUntil(kKick);
    ClientLogs("[net] Disconnected by server: You have been kicked from the server. Reason: AFK");
    EXPECT_GT(TicksUntilTrue([] { return monitorSession.reconnectSuspended; }, 11), 0);
    EXPECT_EQ(LastState(), "suspenso");
    QuietUntil(kMorning);
    EXPECT_EQ(sim::ShellCalls().size(), 3u);
    EXPECT_EQ(sim::Terminations().size(), 6u);
    EXPECT_EQ(monitorSession.attemptCount, kAttemptLimit);
    EXPECT_TRUE(monitorSession.monitoringActive);

    // The history holds that night and nothing else.
    EXPECT_EQ(FileLines(L"historico.tsv"), (std::vector<std::string>{
                                               "2025-03-07T22:00:00-03:00\testado\tjogo",
                                               "2025-03-08T02:00:02-03:00\tevento\trestart",
                                               "2025-03-08T02:00:02-03:00\testado\trecuperando",
                                               "2025-03-08T02:00:12-03:00\tevento\ttentativa\t1",
                                               "2025-03-08T02:00:13-03:00\testado\taberto",
                                               "2025-03-08T02:00:28-03:00\testado\tjogo",
                                               "2025-03-08T03:30:01-03:00\tevento\trestart",
                                               "2025-03-08T03:30:01-03:00\testado\trecuperando",
                                               "2025-03-08T03:30:11-03:00\testado\taguardando",
                                               "2025-03-08T03:32:26-03:00\tevento\tentrada",
                                               "2025-03-08T03:32:26-03:00\tevento\ttentativa\t2",
                                               "2025-03-08T03:32:26-03:00\testado\trecuperando",
                                               "2025-03-08T03:32:27-03:00\testado\taberto",
                                               "2025-03-08T03:32:42-03:00\testado\tjogo",
                                               "2025-03-08T05:10:02-03:00\tevento\tqueda\tconexao",
                                               "2025-03-08T05:10:02-03:00\testado\trecuperando",
                                               "2025-03-08T05:10:12-03:00\tevento\ttentativa\t3",
                                               "2025-03-08T05:10:13-03:00\testado\taberto",
                                               "2025-03-08T05:10:28-03:00\testado\tjogo",
                                               "2025-03-08T08:30:01-03:00\tevento\tpunicao\tpunicao",
                                               "2025-03-08T08:30:01-03:00\testado\tsuspenso\tpunicao",
                                           }));
    const std::string json = ToUtf8(PanelHistoryJson());
    EXPECT_EQ(json + "\n", ReadText(VRQ_NIGHT_HISTORY)) << json;
}
