// The crash rules over a 32 KiB block of log lines, as the log watcher asks
// after each read (the block widened as it is there), from a crashes.tsv of
// 1,000 rule lines (the table keeps its 300 rows): ordinary patterns over an
// ordinary block; patterns crafted against a search per rule, each a long run
// of one letter with an ending of its own, over a block of that letter; and
// patterns that nest, every run of that letter from 4 to 150, over the same block.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "base/text.h"
#include "detect/crash_rules.h"
#include "fivem_log_block.h"

namespace {

constexpr int kRuleLines = 1000;

std::string RuleLine(const std::string& pattern) { return pattern + "\tFalha de teste\tReinicie o jogo.\n"; }

std::string OrdinaryRules() {
    const char* const words[] = {"err",     "gfx",       "d3d",       "init",      "device",    "lost",
                                 "access",  "violation", "exception", "nvwgf2umx", "atidxx64",  "out of memory",
                                 "script",  "heap",      "pool",      "full",      "streaming", "failed",
                                 "timeout", "loading",   "citizen",   "game",      "crash",     "dll"};
    std::mt19937 random(300);
    std::string file;
    for (int i = 0; i < kRuleLines; ++i) {
        std::string pattern;
        for (int w = 0; w < 2 + static_cast<int>(random() % 3); ++w)
            pattern += std::string(w == 0 ? "" : " ") + words[random() % std::size(words)];
        file += RuleLine(pattern + " " + std::to_string(i));
    }
    return file;
}

// 146 letters and an ending of four others, all 150 characters long.
std::string CraftedRules() {
    std::string file;
    for (int i = 0; i < kRuleLines; ++i) {
        std::string ending;
        for (int n = i, d = 0; d < 4; ++d, n /= 25)
            ending += static_cast<char>('b' + n % 25);
        file += RuleLine(std::string(146, 'a') + ending);
    }
    return file;
}

std::string NestedRules() {
    std::string file;
    for (int length = 4; length <= 150; ++length)
        file += RuleLine(std::string(static_cast<std::size_t>(length), 'a'));
    for (int i = 0; i < kRuleLines - 147; ++i)
        file += RuleLine("outra regra " + std::to_string(i));
    return file;
}

void MatchOverBlock(benchmark::State& state, const std::string& rules, const std::string& block) {
    crashRules.clear();
    AddCrashRules(rules);
    std::size_t found = 0;
    for (auto _ : state) {
        found = MatchCrashRules(FromLatin1(block)).size();
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(block.size()));
    state.counters["rules"] = static_cast<double>(crashRules.size());
    state.counters["found"] = static_cast<double>(found);
    crashRules.clear();
}

void BM_MatchCrashRulesOrdinary(benchmark::State& state) { MatchOverBlock(state, OrdinaryRules(), RealisticBlock()); }
BENCHMARK(BM_MatchCrashRulesOrdinary)->Unit(benchmark::kMicrosecond);

void BM_MatchCrashRulesCrafted(benchmark::State& state) {
    MatchOverBlock(state, CraftedRules(), std::string(32768, 'a'));
}
BENCHMARK(BM_MatchCrashRulesCrafted)->Unit(benchmark::kMicrosecond);

void BM_MatchCrashRulesNested(benchmark::State& state) {
    MatchOverBlock(state, NestedRules(), std::string(32768, 'a'));
}
BENCHMARK(BM_MatchCrashRulesNested)->Unit(benchmark::kMicrosecond);

}  // namespace
