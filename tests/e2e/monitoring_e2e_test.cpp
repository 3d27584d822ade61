// Monitoring under Wine with the stand-ins: a closed FiveM is reopened on the
// player's server through fivem://connect/, after Discord and Steam, at most
// three times in a run.
#include <gtest/gtest.h>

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
const std::wstring kAddress = L"cidade.exemplo.com:30120";
// How long a step may take on a busy machine; a limit, not a pace.
constexpr DWORD kStepMs = 30000;
// What the protocol handler receives, quoted as one argument.
const std::wstring kConnectArgument = L"\"fivem://connect/cidade.exemplo.com:30120\"";

class Monitoring : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game_.Ready()); }

    std::wstring Log() const { return data_.File(L"vrq.log"); }

    // Starts vrq.exe, types the address, sets the two dependency boxes and starts
    // monitoring with automatic reconnection, accepting the confirmation.
    void StartMonitoring(bool discord, bool steam) {
        ASSERT_TRUE(vrq_.Start(data_.Path().c_str()));
        vrq_.SetText(ServerEdit, kAddress);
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
        ASSERT_GE(commandLine.size(), kConnectArgument.size());
        EXPECT_EQ(commandLine.substr(commandLine.size() - kConnectArgument.size()), kConnectArgument);
    }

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

    game_.Send(FakeRole::Game, L"exit 0");
    game_.Send(FakeRole::Launcher, L"exit 0");
    ASSERT_TRUE(WaitForLogMessage(Log(), kClosed, kStepMs));
    ExpectLaunchedOnTheServer(1);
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
        game_.Send(FakeRole::Launcher, L"exit 0");
        ASSERT_TRUE(WaitForLogMessage(Log(), kClosed, kStepMs, launch + 1));
    }
    ASSERT_TRUE(WaitForLogMessage(Log(), kLimit, kStepMs));
    EXPECT_TRUE(WaitForLogMessage(Log(),
                                  "Limite de tentativas atingido. Monitoramento passivo continua; reconexao suspensa "
                                  "ate revisao manual.",
                                  kStepMs));
    EXPECT_EQ(game_.Started().size(), 3u);
    EXPECT_EQ(vrq_.Close(), 0);
    EXPECT_EQ(game_.Started().size(), 3u);
    EXPECT_EQ(CountLogMessage(Log(), kLimit), 1u);
}

// The game's log and the watcher's LOCALAPPDATA: a folder of the test's own,
// given to the stand-ins and to vrq.exe through the environment they inherit.
class Detection : public Monitoring {
protected:
    TempFolder localAppData_;
    ScopedEnvironment local_{L"LOCALAPPDATA", localAppData_.Path()};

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
        if (confirmedRestart)
            ASSERT_TRUE(WaitForLogMessage(Log(), "RR confirmado pelo motivo da desconexao; horario local do Windows.",
                                          kStepMs));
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
            if (!confirmedRestart) EXPECT_EQ(line.find("RR confirmado"), std::string::npos) << line;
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
        game_.Send(FakeRole::Game, L"exit 0");
        game_.Send(FakeRole::Launcher, L"exit 0");
        ASSERT_TRUE(WaitForLogMessage(
            Log(), "FiveM fechado. Reconexao automatica desativada; monitoramento continua ativo.", kStepMs));
        EXPECT_FALSE(game_.WaitForLauncher(1, 8000).has_value());
        EXPECT_EQ(vrq_.Close(), 0);
    }
};

TEST_F(Detection, ARestartInTheLogBecomesAControlledRestartAndAReconnection) {
    ExpectAControlledRestartAfter(L"log [net] Server restarting - Disconnected by server: RR");
}

// The history beside vrq.log: the game, the restart, the recovery with its
// attempt, FiveM open again, the game again, and the end of monitoring with VRQ.
TEST_F(Detection, ARestartAndItsRecoveryLeaveTheirLinesInTheHistoryInOrder) {
    ConnectedAndWatched();
    ASSERT_TRUE(game_.Send(FakeRole::Game, L"log [net] Server restarting - Disconnected by server: RR"));
    ExpectLaunchedOnTheServer(1);
    ASSERT_TRUE(WaitForLogMessage(Log(), kDetected, kStepMs));
    ASSERT_TRUE(game_.Send(FakeRole::Launcher, L"start-game"));
    ASSERT_TRUE(game_.WaitForGame(1));
    ASSERT_TRUE(WaitForLogMessage(
        Log(), "Estado local: processo GTA do FiveM identificado; sessao no servidor nao verificada.", kStepMs, 2));
    EXPECT_EQ(vrq_.Close(), 0);

    std::vector<std::string> entries;
    for (const std::string& line : ReadLines(data_.File(L"historico.tsv"))) {
        // Local time with its offset, as 2026-12-21T10:00:05+00:00, then a tab.
        ASSERT_EQ(line.find('\t'), 25u) << line;
        EXPECT_TRUE(line[10] == 'T' && (line[19] == '+' || line[19] == '-') && line[22] == ':') << line;
        entries.push_back(line.substr(26));
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"estado\tjogo", "evento\trestart", "estado\trecuperando",
                                                 "evento\ttentativa\t1", "estado\taberto", "estado\tjogo",
                                                 "estado\tdesligado"}));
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
