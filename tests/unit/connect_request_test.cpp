/*
 * Drives RequestFiveMConnect with a simulated address field, clock and Explorer, then checks the
 * log lines, the recorded shell calls and the shared monitorSession. An address that fails
 * validation leaves the session's guard and request tick alone. A valid one arms the guard, and
 * the launch wait follows only if Explorer accepts the URL.
 */
#include "monitor/connect_request.h"

#include "engine_fixture.h"
#include "monitor/monitor_session.h"

class ConnectRequestTest : public EngineTest {};

TEST_F(ConnectRequestTest, AnInvalidAddressIsRefusedBeforeAnythingChanges) {
    for (const std::wstring& address : {std::wstring(181, L'a'), std::wstring(L""), std::wstring(L"cidade com:1"),
                                        std::wstring(L"cidade.com/x"), std::wstring(L"a\" & calc")}) {
        sim::ControlState(ServerEdit).text = address;
        // The tick is compared with its own earlier value, so the check holds whatever the fixture
        // left there.
        const std::uint32_t lastRequestBefore = monitorSession.lastRequestTick;
        RequestFiveMConnect();
        EXPECT_EQ(Messages().back(), L"Endereco invalido. Use dominio:porta ou IP:porta.");
        EXPECT_EQ(monitorSession.lastRequestTick, lastRequestBefore);
        EXPECT_FALSE(monitorSession.requestGuardActive);
    }
    EXPECT_TRUE(sim::ShellCalls().empty());
}

TEST_F(ConnectRequestTest, AnAcceptedRequestArmsTheWaitsAndSaysWhatItDoesNotKnow) {
    // The outer spaces and the scheme already typed must not reach Explorer twice: the URL sent
    // has one prefix and no padding.
    sim::ControlState(ServerEdit).text = L" fivem://connect/cidade.com.br:30120 ";
    // Leftovers of an earlier game session, which the new request has to clear.
    monitorSession.gtaSeen = true;
    monitorSession.loadWatchDone = true;
    monitorSession.absentTicks = 3;
    Launcher();  // FiveM is already open
    sim::SetTick(70'000);
    RequestFiveMConnect();
    ASSERT_EQ(sim::ShellCalls().size(), 1u);
    EXPECT_TRUE(sim::ShellCalls()[0].viaExplorer);
    EXPECT_EQ(sim::ShellCalls()[0].file, L"fivem://connect/cidade.com.br:30120");
    const MonitorSession& s = monitorSession;
    EXPECT_TRUE(s.attemptWait.awaitingLaunch && s.requestGuardActive && s.launchDetected);
    EXPECT_FALSE(s.gtaSeen || s.loadWatchDone);
    EXPECT_EQ(s.absentTicks, 0);
    EXPECT_EQ(s.lastRequestTick, 70'000u);
    EXPECT_EQ(s.attemptWait.launchRequestTick, 70'000u);
    EXPECT_EQ(s.connectRequestTick, 70'000u);
    // The next attempt is due 5,000 ticks after the request: 70,000 + 5,000.
    EXPECT_EQ(s.nextAttemptTick, 75'000u);
    const std::vector<std::wstring> expected = {
        L"URL enviada ao Explorer (metodo Win+R): fivem://connect/...",
        L"Aguardando processo FiveM; o aceite do Explorer nao confirma conexao ao servidor.",
        L"FiveM ja estava aberto; acompanhe a conexao no jogo.",
    };
    EXPECT_EQ(Messages(), expected);
}

TEST_F(ConnectRequestTest, WithFiveMClosedTheRequestOnlyWaitsForIt) {
    RequestFiveMConnect();
    EXPECT_FALSE(monitorSession.launchDetected);
    EXPECT_TRUE(monitorSession.attemptWait.awaitingLaunch);
    const std::vector<std::wstring> expected = {
        L"URL enviada ao Explorer (metodo Win+R): fivem://connect/...",
        L"Aguardando processo FiveM; o aceite do Explorer nao confirma conexao ao servidor.",
    };
    EXPECT_EQ(Messages(), expected);
}

TEST_F(ConnectRequestTest, ARefusalArmsTheGuardButNoWait) {
    sim::SetExplorerOutcome({false, 1155});
    RequestFiveMConnect();
    EXPECT_EQ(Messages().back(), L"ERRO: Explorer nao aceitou abrir a URL do FiveM. Win32: 1155");
    EXPECT_FALSE(monitorSession.attemptWait.awaitingLaunch);
    // Unlike an invalid address, a refusal by Explorer still arms the guard, but
    // connectRequestTick stays 0.
    EXPECT_TRUE(monitorSession.requestGuardActive);
    EXPECT_EQ(monitorSession.connectRequestTick, 0u);
}
