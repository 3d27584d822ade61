// The catalogue over a 32 KiB block of log lines as FiveM writes them, the
// most the log watcher reads in one scan.
#include <benchmark/benchmark.h>

#include <string>

#include "app/text.h"
#include "detect/reason_catalogue.h"

namespace {

std::string RealisticBlock() {
    const char* const lines[] = {
        "[    123456] [b2699_GTAProcess]             MainThrd/ Loading game assets, stage 3 of 7\r\n",
        "[    123457] [    CitizenFX]             MainThrd/ Resource citizen-scripting-core started\r\n",
        "[    123458] [  ResourceMgr]             MainThrd/ Scanning resources (1234 entries)\r\n",
        "[    123459] [      net]                 MainThrd/ Received heartbeat from server (ping 42 ms)\r\n",
        "[    123460] [    scripting]             MainThrd/ Cidade RP: bem-vindo de volta, jogador!\r\n",
    };
    std::string block;
    for (std::size_t i = 0; block.size() < 32768; ++i)
        block += lines[i % std::size(lines)];
    block.resize(32768);
    return block;
}

void BM_ClassifyLogText(benchmark::State& state) {
    const std::string lower = FoldAsciiLower(RealisticBlock());
    for (auto _ : state)
        benchmark::DoNotOptimize(ClassifyLogText(lower));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(lower.size()));
}
BENCHMARK(BM_ClassifyLogText);

}  // namespace
