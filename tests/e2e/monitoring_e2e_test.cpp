// Monitoring under Wine with the stand-ins: a closed FiveM is reopened on the
// player's server through fivem://connect/, after Discord and Steam, at most
// three times in a run, once the city's server (a stand-in on a loopback port)
// answers.
#include "stand_in_server_win.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/control_ids.h"
#include "base/text.h"
#include "driver_win.h"
#include "fake_fivem_harness_win.h"
#include "os/ocr_engine_win.h"
#include "temp_folder_win.h"

namespace {

constexpr char kClosed[] = "FiveM foi fechado. Reconexao automatica agendada para daqui a 5 segundos.";
constexpr char kDetected[] =
    "Processo do FiveM detectado. Monitoramento de encerramento ativo; conexao ao servidor ainda nao confirmada.";
constexpr char kLimit[] = "Limite de 3 tentativas atingido. Revise o jogo e reinicie o monitoramento manualmente.";
// How long a step may take on a busy machine; a limit, not a pace.
constexpr DWORD kStepMs = 30000;

// The game's log and the watcher's LOCALAPPDATA are a folder of the test's own,
// given to the stand-ins and to vrq.exe through the environment they inherit.
class Monitoring : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game_.Ready()); }

    std::wstring Address() const { return L"127.0.0.1:" + std::to_wstring(city_.Port()); }
    // What the protocol handler receives, quoted as one argument.
    std::wstring ConnectArgument() const { return L"\"fivem://connect/" + Address() + L"\""; }

    std::wstring Log() const { return data_.File(L"vrq.log"); }

    // Starts vrq.exe, types the address, sets the two dependency boxes and starts
    // monitoring with automatic reconnection, accepting the confirmation.
    void StartMonitoring(bool discord, bool steam) {
        ASSERT_TRUE(vrq_.Start(data_.Path().c_str()));
        vrq_.SetText(ServerEdit, Address());
        if (vrq_.Checked(OpenDiscordBox) != discord) vrq_.Click(OpenDiscordBox);
        if (vrq_.Checked(OpenSteamBox) != steam) vrq_.Click(OpenSteamBox);
        vrq_.Click(AutoReconnectBox);
        vrq_.ClickLater(StartStopButton);
        HWND box = vrq_.WaitForBox(L"VRQ - Permissao");
        ASSERT_NE(box, nullptr);
        vrq_.Answer(box, IDYES);
        ASSERT_TRUE(WaitForLogMessage(Log(), "Monitoramento e reconexao automatica ativados.", kStepMs));
    }

    void ExpectLaunchedOnTheServer(std::size_t index) {
        const auto start = game_.WaitForLauncher(index, kStepMs);
        ASSERT_TRUE(start.has_value()) << "launch " << index << " never came";
        const std::wstring& commandLine = start->commandLine;
        const std::wstring argument = ConnectArgument();
        ASSERT_GE(commandLine.size(), argument.size());
        EXPECT_EQ(commandLine.substr(commandLine.size() - argument.size()), argument);
    }

    // The game and its launcher both leave, as when the player closes FiveM.
    void CloseFiveM() {
        game_.Send(FakeRole::Game, L"exit 0");
        game_.Send(FakeRole::Launcher, L"exit 0");
    }

    StandInServer city_;
    TempFolder localAppData_;
    ScopedEnvironment local_{L"LOCALAPPDATA", localAppData_.Path()};
    TempFolder data_;
    FakeGame game_;
    VrqProcess vrq_;
};

TEST_F(Monitoring, AClosedFiveMIsReopenedOnTheSameServer) {
    ProcessWatch launcher = game_.Start(FakeGame::kLauncherExe);
    ASSERT_TRUE(launcher.Valid());
    ASSERT_TRUE(game_.WaitForLauncher());
    ASSERT_TRUE(game_.Send(FakeRole::Launcher, L"start-game"));
    ASSERT_TRUE(game_.WaitForGame());
    StartMonitoring(false, false);
    ASSERT_TRUE(WaitForLogMessage(
        Log(), "Estado local: processo GTA do FiveM identificado; sessao no servidor nao verificada.", kStepMs));

    CloseFiveM();
    ASSERT_TRUE(WaitForLogMessage(Log(), kClosed, kStepMs));
    ExpectLaunchedOnTheServer(1);
    EXPECT_TRUE(game_.WaitForGame(1, kStepMs)) << "the launcher did not join the answering city";
    EXPECT_TRUE(WaitForLogMessage(Log(), kDetected, kStepMs));
    EXPECT_EQ(CountLogMessage(Log(), "Dependencias em execucao. Abrindo FiveM..."), 1u);
    EXPECT_EQ(CountLogMessage(Log(), "URL enviada ao Explorer (metodo Win+R): fivem://connect/..."), 1u);
    EXPECT_EQ(vrq_.Close(), 0);
}

TEST_F(Monitoring, DiscordAndSteamAreStartedFirstWhenAsked) {
    TempFolder localAppData;
    FakeDiscord discord(localAppData.Path());
    FakeSteam steam(localAppData.File(L"Programas"));
    ASSERT_TRUE(discord.Ready() && steam.Ready() && steam.Register());
    ScopedEnvironment local(L"LOCALAPPDATA", localAppData.Path());
    StartMonitoring(true, true);

    ASSERT_TRUE(WaitForLogMessage(Log(), "Dependencias em execucao. Abrindo FiveM...", 20000));
    EXPECT_EQ(CountLogMessage(Log(), "discord.exe: abertura solicitada pelo executavel encontrado."), 1u);
    EXPECT_EQ(CountLogMessage(Log(), "Solicitada abertura do Discord."), 1u);
    EXPECT_EQ(CountLogMessage(Log(), "Steam: executavel localizado e abertura solicitada; aguardando processo."), 1u);
    EXPECT_EQ(CountLogMessage(Log(), "Solicitada abertura da Steam."), 1u);
    EXPECT_FALSE(discord.Running(L"Discord.exe").empty());
    EXPECT_FALSE(steam.Running(L"steam.exe").empty());
    ExpectLaunchedOnTheServer(0);
    EXPECT_TRUE(WaitForLogMessage(Log(), kDetected, kStepMs));
    EXPECT_EQ(vrq_.Close(), 0);
}

TEST_F(Monitoring, TheFourthClosureInARunMeetsTheLimit) {
    StartMonitoring(false, false);
    for (std::size_t launch = 0; launch < 3; ++launch) {
        SCOPED_TRACE(testing::Message() << "launch " << launch);
        ExpectLaunchedOnTheServer(launch);
        ASSERT_TRUE(WaitForLogMessage(Log(), kDetected, kStepMs, launch + 1));
        ASSERT_TRUE(game_.WaitForGame(launch, kStepMs));
        CloseFiveM();
        ASSERT_TRUE(WaitForLogMessage(Log(), kClosed, kStepMs, launch + 1));
    }
    ASSERT_TRUE(WaitForLogMessage(Log(), kLimit, kStepMs));
    EXPECT_TRUE(WaitForLogMessage(Log(),
                                  "Limite de tentativas atingido. Monitoramento passivo continua; reconexao suspensa "
                                  "ate revisao manual.",
                                  kStepMs));
    EXPECT_EQ(game_.Started().size(), 6u);  // three launchers, each with its game
    EXPECT_EQ(vrq_.Close(), 0);
    EXPECT_EQ(game_.Started().size(), 6u);
    EXPECT_EQ(CountLogMessage(Log(), kLimit), 1u);
}

class Detection : public Monitoring {
protected:
    // FiveM open and connected, its log being followed by a monitoring run.
    void ConnectedAndWatched() {
        ASSERT_TRUE(game_.Start(FakeGame::kLauncherExe).Valid());
        ASSERT_TRUE(game_.WaitForLauncher());
        ASSERT_TRUE(game_.Send(FakeRole::Launcher, L"start-game"));
        ASSERT_TRUE(game_.WaitForGame());
        ASSERT_TRUE(game_.Send(FakeRole::Game, L"log [c-scripting-core] Connected to the server"));
        ASSERT_TRUE(WaitUntil([&] { return !ReadShared(CitizenFxLogPath(localAppData_.Path())).empty(); }));
        StartMonitoring(false, false);
        ASSERT_TRUE(WaitForLogMessage(
            Log(), "Monitor de logs: observando arquivo local (somente novas linhas). Nenhum log e enviado ao Discord.",
            kStepMs));
    }

    // The game logs a confirmed restart: VRQ ends FiveM's processes, and only
    // them, and opens it again on the server, without suspending.
    void ExpectAControlledRestartAfter(const std::wstring& logCommand) { ExpectARecoveryAfter(logCommand, true); }

    // The game logs a connection error, or a confirmed restart: the same
    // recovery, the restart also named as such.
    void ExpectARecoveryAfter(const std::wstring& logCommand, bool confirmedRestart) {
        ConnectedAndWatched();
        ASSERT_TRUE(game_.Send(FakeRole::Game, logCommand));
        if (confirmedRestart) {
            ASSERT_TRUE(WaitForLogMessage(Log(), "RR confirmado pelo motivo da desconexao; horario local do Windows.",
                                          kStepMs));
        }
        ASSERT_TRUE(WaitForLogMessage(
            Log(), "RR/desconexao confirmada em log local: recuperacao FiveM agendada (tentativa 1/3).", kStepMs));
        EXPECT_TRUE(WaitForLogMessage(Log(), "Recuperacao: encerrado somente processo FiveM: fivem.exe", kStepMs));
        EXPECT_TRUE(WaitForLogMessage(
            Log(), "Recuperacao: encerrado somente processo FiveM: fivem_b2699_gtaprocess.exe", kStepMs));
        EXPECT_TRUE(WaitUntil([&] { return game_.Running(FakeGame::kGameExe).empty(); }));
        ExpectLaunchedOnTheServer(1);
        EXPECT_TRUE(WaitForLogMessage(Log(), kDetected, kStepMs));
        for (const std::string& line : ReadLines(Log())) {
            EXPECT_EQ(line.find("reconexao suspensa"), std::string::npos) << line;
            if (!confirmedRestart) {
                EXPECT_EQ(line.find("RR confirmado"), std::string::npos) << line;
            }
        }
        EXPECT_EQ(vrq_.Close(), 0);  // VRQ itself was never touched
    }

    // A FiveM window shows a punishment: reconnection is suspended and nothing
    // is launched once the game is closed.
    void ExpectASuspensionAfterAWindowSaying(const std::wstring& text) {
        ConnectedAndWatched();
        ASSERT_TRUE(game_.Send(FakeRole::Launcher, L"window 800 600 FiveM"));
        ASSERT_TRUE(game_.Send(FakeRole::Launcher, L"static " + text));
        ExpectTheSuspensionForAPunishment();
    }

    // The same after a punishment in the game's log.
    void ExpectASuspensionAfter(const std::wstring& logCommand) {
        ConnectedAndWatched();
        ASSERT_TRUE(game_.Send(FakeRole::Game, logCommand));
        ExpectTheSuspensionForAPunishment();
    }

    void ExpectTheSuspensionForAPunishment() {
        ASSERT_TRUE(WaitForLogMessage(Log(),
                                      "Indicio explicito de punicao administrativa. Monitoramento passivo continua; "
                                      "reconexao suspensa ate revisao manual.",
                                      kStepMs));
        CloseFiveM();
        ASSERT_TRUE(WaitForLogMessage(
            Log(), "FiveM fechado. Reconexao automatica desativada; monitoramento continua ativo.", kStepMs));
        EXPECT_FALSE(game_.WaitForLauncher(1, 8000).has_value());
        EXPECT_EQ(vrq_.Close(), 0);
    }
};

TEST_F(Detection, ARestartInTheLogBecomesAControlledRestartAndAReconnection) {
    ExpectAControlledRestartAfter(L"log [net] Server restarting - Disconnected by server: RR");
}

TEST_F(Detection, ABanInAFiveMWindowSuspendsAndNothingIsLaunchedAfterwards) {
    ExpectASuspensionAfterAWindowSaying(L"You have been banned from this server");
}

// The phrase book shipped beside vrq.exe reads what the built-in catalogue does
// not: a scheduled shutdown that never says "restart", after the client's
// disconnect words, and a ban written with its accents.
TEST_F(Detection, AShutdownFromThePhraseBookIsAControlledRestartAndAReconnection) {
    ExpectAControlledRestartAfter(
        L"log [     52977] [b3258_GameProc]  UV loop: httpClient/ Killing network: Disconnected by server: [txAdmin] "
        L"Servidor desligando (agendado para 06:00).");
}

TEST_F(Detection, ABanWithItsAccentsInAFiveMWindowSuspends) {
    ExpectASuspensionAfterAWindowSaying(L"Voc\u00EA foi banido deste servidor");
}

// The shipped phrase book's own rules: the server dropping the connection is a
// network drop, and a kick of everyone for a restart is a restart, so both
// bring the player back; a personal kick for another reason still suspends.
TEST_F(Detection, ANetworkDropInTheLogIsRecoveredAndReconnected) {
    ExpectARecoveryAfter(L"log [     61002] [b3258_GameProc]  UV loop: httpClient/ Killing network: Disconnected by "
                         L"server: Server->client connection timed out. Last seen 45102 msec ago.",
                         false);
}

TEST_F(Detection, AKickOfEveryoneForARestartIsAControlledRestartAndAReconnection) {
    ExpectAControlledRestartAfter(L"log [     61003] [b3258_GameProc]  UV loop: httpClient/ Killing network: "
                                  L"Disconnected by server: [txAdmin] All players kicked: Server restart in 1 minute.");
}

TEST_F(Detection, APersonalKickForAnotherReasonInTheLogSuspends) {
    ExpectASuspensionAfter(L"log [     61004] [b3258_GameProc]  UV loop: httpClient/ Killing network: Disconnected "
                           L"by server: You have been kicked: cheating");
}

// Wine has no Windows Runtime OCR: the reader says so once per run, and says
// nothing else while the game's window stays on screen.
TEST_F(Monitoring, TheOcrReaderReportsAMissingEngineOncePerRun) {
    ASSERT_TRUE(game_.Start(FakeGame::kLauncherExe).Valid());
    ASSERT_TRUE(game_.WaitForLauncher());
    ASSERT_TRUE(game_.Send(FakeRole::Launcher, L"window 800 600 FiveM"));
    StartMonitoring(false, false);
    const std::string unavailable = "OCR indisponivel: " + ToLatin1(OcrErrorText(REGDB_E_CLASSNOTREG));
    ASSERT_TRUE(WaitForLogMessage(Log(), unavailable, kStepMs));
    Sleep(12000);  // two more readings
    EXPECT_EQ(CountLogMessage(Log(), unavailable), 1u);
    std::size_t ocrLines = 0;
    for (const std::string& line : ReadLines(Log()))
        ocrLines += line.find("] OCR") != std::string::npos;
    EXPECT_EQ(ocrLines, 1u);

    vrq_.Click(StartStopButton);
    ASSERT_TRUE(WaitForLogMessage(Log(), "Monitoramento parado pelo usuario.", kStepMs));
    vrq_.ClickLater(StartStopButton);
    HWND box = vrq_.WaitForBox(L"VRQ - Permissao");
    ASSERT_NE(box, nullptr);
    vrq_.Answer(box, IDYES);
    EXPECT_TRUE(WaitForLogMessage(Log(), unavailable, kStepMs, 2));
    EXPECT_EQ(vrq_.Close(), 0);
}

TEST_F(Monitoring, TheCatalogueTestReportsThePlayersRules) {
    const std::string rules =
        "fatal error\tFalha fatal\t\r\n0xc0000005\tAcesso invalido\t\r\n"
        "access violation\tViolacao de acesso\tReinstale\r\n";
    std::ofstream(std::filesystem::path(data_.File(L"crashes.tsv")), std::ios::binary) << rules;
    ASSERT_TRUE(vrq_.Start(data_.Path().c_str()));
    EXPECT_EQ(CountLogMessage(Log(), "Catalogo: 3 regras carregadas de %APPDATA%\\VRQ\\crashes.tsv."), 1u);
    vrq_.Click(SelfTestButton);
    EXPECT_TRUE(WaitForLogMessage(Log(), "TESTE: 3/3 regras; teste multiplo: 2; negativo: OK", kStepMs));
    EXPECT_TRUE(WaitForLogMessage(Log(), "Teste textual simulado; nenhum processo foi fechado.", kStepMs));
    // The shipped phrase book, copied into the data folder, reads the samples the catalogue alone does not.
    std::string phrases;
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<std::string> lines = ReadLines(Log());
        phrases = lines.empty() || lines.back().size() < 22 ? "" : lines.back().substr(22);
        return phrases.rfind("TESTE FRASES: ", 0) == 0;
    }));
    EXPECT_NE(phrases.find("; desligamento agendado: reinicio confirmado; ban na tela: punicao; aviso ao admin: nada; "
                           "queda de rede: erro de conexao; kick de todos: reinicio confirmado; kick pelo restart: "
                           "reinicio confirmado."),
              std::string::npos)
        << phrases;
    EXPECT_EQ(vrq_.Close(), 0);
}

}  // namespace

// ---- the city's server goes down and comes back ----

class CityWaitE2e : public Detection {
protected:
    std::string WaitBegins() const { return "Aguardando a cidade responder em " + ToUtf8(Address()) + "..."; }
    std::size_t Requests() const {
        return CountLogMessage(Log(), "URL enviada ao Explorer (metodo Win+R): fivem://connect/...");
    }
    void ExpectNoSuspension() const {
        for (const std::string& line : ReadLines(Log()))
            EXPECT_EQ(line.find("reconexao suspensa"), std::string::npos) << line;
    }
};

// How long the stand-in city stays down after its restart: a while by default;
// VRQ_E2E_CITY_DOWN_MS asks for longer, to measure a long restart by hand.
DWORD CityDownMs() {
    wchar_t text[32];
    const DWORD length = GetEnvironmentVariableW(L"VRQ_E2E_CITY_DOWN_MS", text, 32);
    return length > 0 && length < 32 ? std::wcstoul(text, nullptr, 10) : 20000;
}

// The restart's kick, the recovery, then no connect request while the city is
// down, and exactly one join once it answers.
TEST_F(CityWaitE2e, ARestartWhoseCityIsDownForAWhileBringsThePlayerBackOnceItAnswers) {
    ConnectedAndWatched();
    city_.Down();
    ASSERT_TRUE(game_.Send(FakeRole::Game, L"log [net] Server restarting - Disconnected by server: RR"));
    ASSERT_TRUE(WaitForLogMessage(Log(), "Recuperacao: encerrado somente processo FiveM: fivem.exe", kStepMs));
    ASSERT_TRUE(WaitForLogMessage(Log(), WaitBegins(), kStepMs));
    const ULONGLONG down = GetTickCount64();
    Sleep(CityDownMs());
    EXPECT_EQ(Requests(), 0u);
    EXPECT_EQ(game_.Started().size(), 2u);  // the first launcher and its game only
    ASSERT_TRUE(city_.Up());
    const ULONGLONG up = GetTickCount64();
    ASSERT_TRUE(game_.WaitForGame(1, 60000)) << "the player was not brought back";
    const ULONGLONG back = GetTickCount64();
    RecordProperty("downMs", static_cast<int>(up - down));
    RecordProperty("backAfterAnswerMs", static_cast<int>(back - up));
    std::printf("city down for %llu ms; player back %llu ms after it answered\n", up - down, back - up);
    EXPECT_TRUE(WaitForLogMessage(Log(), kDetected, kStepMs));
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(CountLogMessage(Log(), WaitBegins()), 1u);
    ExpectLaunchedOnTheServer(1);
    Sleep(3000);
    EXPECT_EQ(game_.Started().size(), 4u);
    ExpectNoSuspension();
    EXPECT_EQ(vrq_.Close(), 0);
}

// The city answers the probe and is down again when the client joins: the
// client logs its handshake failure, VRQ ends it, waits for the city again and
// joins with its next attempt.
TEST_F(CityWaitE2e, AJoinThatFailsOnceIsFollowedByTheNextAttemptOnceTheCityAnswers) {
    // The log of the client's last session, which the watcher follows from its end.
    const std::filesystem::path log(CitizenFxLogPath(localAppData_.Path()));
    std::filesystem::create_directories(log.parent_path());
    std::ofstream(log, std::ios::binary) << "[        0] sessao anterior\r\n";
    city_.GoDownAfter(1);  // the answer to VRQ's probe, then down before the client joins
    StartMonitoring(false, false);
    ASSERT_TRUE(WaitUntil([&] { return city_.Connections() > 0; }, kStepMs)) << "the city was never asked";
    ASSERT_TRUE(game_.WaitForLauncher(0, kStepMs));
    ASSERT_TRUE(WaitForLogMessage(
        Log(),
        "Entrada na cidade falhou (erro de conexao durante o carregamento); nova tentativa quando a cidade "
        "responder.",
        kStepMs));
    ASSERT_TRUE(WaitForLogMessage(
        Log(), "RR/desconexao confirmada em log local: recuperacao FiveM agendada (tentativa 1/3).", kStepMs));
    ASSERT_TRUE(WaitForLogMessage(Log(), WaitBegins(), kStepMs));
    Sleep(8000);
    EXPECT_EQ(Requests(), 1u);
    ASSERT_TRUE(city_.Up());
    ASSERT_TRUE(game_.WaitForGame(0, 60000)) << "the second attempt did not join";
    EXPECT_EQ(Requests(), 1u + 1u);
    ExpectLaunchedOnTheServer(1);
    EXPECT_TRUE(WaitForLogMessage(Log(), kDetected, kStepMs, 2));
    ExpectNoSuspension();
    EXPECT_EQ(vrq_.Close(), 0);
}

// Stopped during a wait, VRQ asks the city nothing more: brought up, the
// stand-in sees no connection for longer than the longest spacing.
TEST_F(CityWaitE2e, MonitoringStoppedDuringAWaitAsksTheCityNothingMore) {
    city_.Down();
    StartMonitoring(false, false);
    ASSERT_TRUE(WaitForLogMessage(Log(), WaitBegins(), kStepMs));
    vrq_.Click(StartStopButton);
    ASSERT_TRUE(WaitForLogMessage(Log(), "Monitoramento parado pelo usuario.", kStepMs));
    ASSERT_TRUE(city_.Up());
    Sleep(40000);
    EXPECT_EQ(city_.Connections(), 0u);
    EXPECT_EQ(Requests(), 0u);
    EXPECT_TRUE(game_.Started().empty());
    EXPECT_EQ(vrq_.Close(), 0);
}

// Fifteen minutes and more: run by hand with --gtest_also_run_disabled_tests.
// The city never comes back: the deadline line, then today's attempt within its limits.
TEST_F(CityWaitE2e, DISABLED_ACityThatNeverAnswersMeetsTheDeadlineAndTheAttemptIsMade) {
    city_.Down();
    StartMonitoring(false, false);
    ASSERT_TRUE(WaitForLogMessage(Log(), WaitBegins(), kStepMs));
    const std::string deadline = "Cidade sem resposta apos 15 min em " + ToUtf8(Address()) +
                                 "; a tentativa segue sem aguardar, dentro dos limites de seguranca.";
    ASSERT_TRUE(WaitForLogMessage(Log(), deadline, 16 * 60000));
    EXPECT_EQ(Requests(), 0u);
    ExpectLaunchedOnTheServer(0);
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(CountLogMessage(Log(), "Cidade ainda sem resposta ha 14 min em " + ToUtf8(Address()) +
                                         "; nenhuma tentativa gasta enquanto isso."),
              1u);
    EXPECT_EQ(vrq_.Close(), 0);
}
