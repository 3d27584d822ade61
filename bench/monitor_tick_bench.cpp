// The engine's own cost of one monitor tick on a busy desktop: 300 processes
// and 60 top-level windows, monitoring on with automatic reconnection, the
// game running (so every step has work to do and none of them logs). Beside
// the time, per tick: the heap allocations, process snapshots, window
// enumerations and questions for a window's owner. The second case waits for
// a FiveM that is not running, the path on which every tick must look for it
// in a snapshot.
#include <benchmark/benchmark.h>

#include "base/control_ids.h"
#include "base/data_dir.h"
#include "monitor/monitor_session.h"
#include "monitor/monitor_tick.h"
#include "monitor/monitoring_toggle.h"
#include "heap_counter.h"
#include "sim.h"

namespace {

void PrepareBusyDesktop(bool fivemRunning, bool autoReconnect) {
    sim::Reset();
    DataDir = sim::TempFolder();
    monitorSession = MonitorSession{};
    for (int i = 0; i < 296; ++i)
        sim::AddProcess(L"servico_" + std::to_wstring(i) + L".exe");
    const std::uint32_t launcher = sim::AddProcess(fivemRunning ? L"FiveM.exe" : L"servico_296.exe");
    const std::uint32_t game = sim::AddProcess(fivemRunning ? L"FiveM_b2699_GTAProcess.exe" : L"servico_297.exe");
    sim::AddProcess(L"Discord.exe");
    sim::AddProcess(L"steam.exe");
    for (int i = 0; i < 58; ++i)
        sim::AddWindow(1000 + static_cast<std::uint32_t>(i), 800, 600);
    sim::AddWindow(launcher, 640, 480);
    sim::AddWindow(game, 1920, 1080);
    sim::ControlState(ServerEdit).text = L"cidade.exemplo.com:30120";
    sim::ControlState(AutoReconnectBox).checked = autoReconnect;
    if (autoReconnect) sim::QueueAnswer(os::BoxAnswer::Yes);
    ToggleMonitoring();
    MonitorTick();  // the game is identified once, outside the measured loop
}

void RunTicks(benchmark::State& state) {
    const long long allocationsBefore = heap::Allocations();
    const int snapshotsBefore = sim::Snapshots();
    const int enumerationsBefore = sim::WindowEnumerations();
    const int ownerQuestionsBefore = sim::WindowOwnerQuestions();
    for (auto _ : state) {
        sim::AdvanceTick(250);
        MonitorTick();
    }
    const double ticks = static_cast<double>(state.iterations());
    state.counters["allocations/tick"] = static_cast<double>(heap::Allocations() - allocationsBefore) / ticks;
    state.counters["snapshots/tick"] = (sim::Snapshots() - snapshotsBefore) / ticks;
    state.counters["enumerations/tick"] = (sim::WindowEnumerations() - enumerationsBefore) / ticks;
    state.counters["owners asked/tick"] = (sim::WindowOwnerQuestions() - ownerQuestionsBefore) / ticks;
    state.counters["processes"] = 300;
    state.counters["windows"] = 60;
}

void BM_MonitorTick(benchmark::State& state) {
    PrepareBusyDesktop(true, true);
    RunTicks(state);
}
BENCHMARK(BM_MonitorTick);

// Automatic reconnection off, so that no attempt is made (nor logged) while waiting.
void BM_MonitorTickWithoutFiveM(benchmark::State& state) {
    PrepareBusyDesktop(false, false);
    RunTicks(state);
}
BENCHMARK(BM_MonitorTickWithoutFiveM);

}  // namespace
