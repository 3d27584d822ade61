// A monitoring run on the simulated machine: ticks of 250 ms, the log read
// back as messages, and FiveM's processes added and removed by the test.
#pragma once

#include <string>
#include <vector>

#include "base/control_ids.h"
#include "monitor/monitor_tick.h"
#include "monitor/monitoring_toggle.h"
#include "sim_fixture.h"

// A computer that has been on for a while, and one 1.6 s before the 32-bit
// counter wraps, so that every scenario crosses it early on; and one on for
// 25 days, where the counter's top bit is set and a tick field still 0 lies
// in the future by the sign of the difference.
constexpr std::uint64_t kPlainStart = 5'000'000;
constexpr std::uint64_t kNearWrapStart = 0x1'0000'0000ull - 1600;
constexpr std::uint64_t kTopBitStart = 0x8000'0000ull + 5'000'000;

class EngineTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        sim::SetTick(kPlainStart);
        sim::ControlState(ServerEdit).text = L"cidade.exemplo.com:30120";
    }

    // Starts monitoring, accepting the confirmation when automatic reconnection is allowed.
    static void StartMonitoring(bool autoReconnect) {
        sim::ControlState(AutoReconnectBox).checked = autoReconnect;
        if (autoReconnect) sim::QueueAnswer(os::BoxAnswer::Yes);
        ToggleMonitoring();
    }

    static void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            sim::AdvanceTick(250);
            MonitorTick();
        }
    }

    // Ticks until the message appears (or the limit); returns how many ticks it took, -1 if never.
    static int TicksUntil(const std::wstring& message, int limit) {
        const std::size_t before = Count(message);
        for (int i = 1; i <= limit; ++i) {
            Tick();
            if (Count(message) > before) return i;
        }
        return -1;
    }

    static std::size_t Count(const std::wstring& message) {
        std::size_t n = 0;
        for (const auto& m : Messages())
            n += m == message;
        return n;
    }

    // Discord notices go out only with a webhook in its box.
    static void UseWebhook() { sim::ControlState(WebhookEdit).text = L"https://discord.com/api/webhooks/1/abcdef"; }

    // Notices already sent that hold the text; the workers post in any order.
    static std::size_t NoticesContaining(const std::string& text) {
        std::size_t n = 0;
        for (const auto& post : sim::HttpsPosts())
            n += post.body.find(text) != std::string::npos;
        return n;
    }

    static std::uint32_t Launcher() { return sim::AddProcess(L"FiveM.exe"); }
    static std::uint32_t Game() { return sim::AddProcess(L"FiveM_b2699_GTAProcess.exe"); }

    static constexpr const wchar_t* kClosedWithReconnect =
        L"FiveM foi fechado. Reconexao automatica agendada para daqui a 5 segundos.";
    static constexpr const wchar_t* kClosedWithoutReconnect =
        L"FiveM fechado. Reconexao automatica desativada; monitoramento continua ativo.";
    static constexpr const wchar_t* kPreparing = L"Preparando Discord e Steam antes do FiveM...";
    static constexpr const wchar_t* kInvalidAddress = L"Informe um endereco de servidor valido antes de iniciar.";
    static constexpr const wchar_t* kSuspended =
        L" Monitoramento passivo continua; reconexao suspensa ate revisao manual.";
};

// The same scenarios with the 32-bit tick counter far from and just before its wrap-around.
class EngineScenario : public EngineTest, public ::testing::WithParamInterface<std::uint64_t> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        sim::SetTick(GetParam());
    }
};

inline std::string TickName(const ::testing::TestParamInfo<std::uint64_t>& info) {
    if (info.param > 0xFFFF0000u) return "NearWrap";
    return info.param >= 0x8000'0000u ? "TopBit" : "Plain";
}
