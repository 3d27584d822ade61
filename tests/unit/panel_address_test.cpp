/*
 * Checks how the text of an environment variable becomes a port, how the port becomes the panel's
 * address, and how a panel failure is shown to the user. The first two are tested as plain
 * functions of their input. The port that is read stays fixed for the process, so the fixture sets
 * the variable before a test body reads it.
 */
#include <gtest/gtest.h>

#include "panel/panel_address.h"
#include "panel/panel_failure.h"
#include "sim_fixture.h"

TEST(ApiPortFromVariable, AcceptsOnlyOneToFiveDigitsWithinThePortRange) {
    // Refused text falls back to 8000. Length is judged apart from value: 00080 has five digits
    // and gives 80, while 000080 has six and gives 8000. 65535 passes and 65536 does not; 0 and
    // 00000 are both refused.
    const struct {
        std::optional<std::wstring> value;
        std::uint16_t port;
    } cases[] = {
        {std::nullopt, 8000}, {L"", 8000},       {L"0", 8000},     {L"65536", 8000},  {L"8a00", 8000},
        {L"123456", 8000},    {L"5173", 5173},   {L"00080", 80},   {L"65535", 65535}, {L"1", 1},
        {L" 80", 8000},       {L"+80", 8000},    {L"99999", 8000}, {L"00000", 8000},  {L"5173 ", 8000},
        {L"-1", 8000},        {L"000080", 8000}, {L"08000", 8000}, {L"00001", 1},     {L"9", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? testing::PrintToString(*c.value) : "unset");
        EXPECT_EQ(ApiPortFromVariable(c.value), c.port);
    }
}

TEST(PanelAddressFor, NamesTheLoopbackPageOfThePort) {
    EXPECT_EQ(PanelAddressFor(8000), L"http://127.0.0.1:8000/painel/cliente");
    EXPECT_EQ(PanelAddressFor(1), L"http://127.0.0.1:1/painel/cliente");
    // The browser reports port 80's page without it; the lock compares whole addresses.
    EXPECT_EQ(PanelAddressFor(80), L"http://127.0.0.1/painel/cliente");
}

// Both cases set the same value before the first read, so they hold in one process too.
class PanelPortTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        sim::SetEnvironmentVariable(L"VRQ_API_PORT", L"5173");
    }
};

TEST_F(PanelPortTest, ReadApiPortKeepsItsFirstAnswer) {
    EXPECT_EQ(ReadApiPort(), 5173);
    sim::SetEnvironmentVariable(L"VRQ_API_PORT", L"80");
    EXPECT_EQ(ReadApiPort(), 5173);
}

TEST_F(PanelPortTest, TheFailureBoxIsAWarningNamingThePort) {
    // Two calls with the same code yield a single box, and its text carries the 5173 from the
    // variable, not the 8000 fallback.
    ReportPanelFailure(0x80004005);
    ReceivePanelFailure(0x80004005);
    ASSERT_EQ(sim::ShownBoxes().size(), 1u);
    const sim::ShownBox& box = sim::ShownBoxes()[0];
    EXPECT_EQ(box.text,
              L"N\u00E3o foi poss\u00EDvel abrir o painel. Confira o WebView2 Runtime e se a API desta "
              L"vers\u00E3o est\u00E1 rodando na porta 5173.");
    EXPECT_EQ(box.caption, L"VRQ");
    EXPECT_EQ(box.style, os::BoxStyle::WarningOk);
}
