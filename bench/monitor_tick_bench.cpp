// The engine's own cost of one monitor tick on a busy desktop: 300 processes
// and 60 top-level windows, monitoring on with automatic reconnection, the
// game running (so every step has work to do and none of them logs).
#include <benchmark/benchmark.h>

#include "app/control_ids.h"
#include "app/data_dir.h"
#include "monitor/monitor_session.h"
#include "monitor/monitor_tick.h"
#include "monitor/monitoring_toggle.h"
#include "sim.h"

namespace {

void PrepareBusyDesktop() {
    sim::Reset();
    DataDir = sim::TempFolder();
    monitorSession = MonitorSession{};
    for (int i = 0; i < 296; ++i)
        sim::AddProcess(L"servico_" + std::to_wstring(i) + L".exe");
    const std::uint32_t launcher = sim::AddProcess(L"FiveM.exe");
    const std::uint32_t game = sim::AddProcess(L"FiveM_b2699_GTAProcess.exe");
    sim::AddProcess(L"Discord.exe");
    sim::AddProcess(L"steam.exe");
    for (int i = 0; i < 58; ++i)
        sim::AddWindow(1000 + static_cast<std::uint32_t>(i), 800, 600);
    sim::AddWindow(launcher, 640, 480);
    sim::AddWindow(game, 1920, 1080);
    sim::ControlState(ServerEdit).text = L"cidade.exemplo.com:30120";
    sim::ControlState(AutoReconnectBox).checked = true;
    sim::QueueAnswer(os::BoxAnswer::Yes);
    ToggleMonitoring();
    MonitorTick();  // the game is identified once, outside the measured loop
}

void BM_MonitorTick(benchmark::State& state) {
    PrepareBusyDesktop();
    for (auto _ : state) {
        sim::AdvanceTick(250);
        MonitorTick();
    }
    state.counters["processes"] = 300;
    state.counters["windows"] = 60;
}
BENCHMARK(BM_MonitorTick);

}  // namespace
