// Loading the player's files, a million lines each, many times more than any
// real file holds: frases.tsv and crashes.tsv parsed from memory, made of empty
// lines or of a few hundred lines repeated; and frases.tsv, crashes.tsv and
// config.txt of a million lines read from the data folder as the window reads
// them at start-up; and the two tables at their cap of 1 MiB, repeated lines
// up to the last byte, the most a start-up can be given. Beside the time: the
// most heap bytes held at once by one load.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/config_store.h"
#include "base/data_dir.h"
#include "detect/crash_rules.h"
#include "detect/phrase_book.h"
#include "heap_counter.h"
#include "sim.h"

namespace {

constexpr int kLines = 1000000;

std::string EmptyLines() { return std::string(kLines, '\n'); }

// One line fewer than the book or the table holds, repeated: every line after
// the first round is a duplicate, and loading never stops at the limit.
std::string RepeatedPhraseLines() {
    std::string file;
    for (int i = 0; i < kLines; ++i)
        file += "frase repetida numero " + std::to_string(i % (kMaxBookPhrases - 1)) + "\tpunicao\n";
    return file;
}

std::string RepeatedRuleLines() {
    std::string file;
    for (int i = 0; i < kLines; ++i)
        file += "regra repetida " + std::to_string(i % 299) + "\tFalha repetida\tReinicie o jogo.\n";
    return file;
}

template <typename Load>
void TimeLoads(benchmark::State& state, Load load, std::size_t lines = kLines) {
    std::size_t peak = 0;
    for (auto _ : state) {
        heap::MarkPeak();
        load();
        peak = std::max(peak, heap::PeakSinceMark());
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["peak heap MB"] = static_cast<double>(peak) / 1e6;
}

void PhraseLines(benchmark::State& state, const std::string& file) {
    TimeLoads(state, [&] {
        std::vector<BookPhrase> phrases;
        benchmark::DoNotOptimize(AppendPhraseLines(file, phrases));
    });
}

void BM_PhraseLinesEmpty(benchmark::State& state) { PhraseLines(state, EmptyLines()); }
BENCHMARK(BM_PhraseLinesEmpty)->Unit(benchmark::kMillisecond);

void BM_PhraseLinesRepeated(benchmark::State& state) { PhraseLines(state, RepeatedPhraseLines()); }
BENCHMARK(BM_PhraseLinesRepeated)->Unit(benchmark::kMillisecond);

void CrashRuleLines(benchmark::State& state, const std::string& file) {
    TimeLoads(state, [&] {
        crashRules.clear();
        AddCrashRules(file);
    });
    crashRules.clear();
}

void BM_CrashRuleLinesEmpty(benchmark::State& state) { CrashRuleLines(state, EmptyLines()); }
BENCHMARK(BM_CrashRuleLinesEmpty)->Unit(benchmark::kMillisecond);

void BM_CrashRuleLinesRepeated(benchmark::State& state) { CrashRuleLines(state, RepeatedRuleLines()); }
BENCHMARK(BM_CrashRuleLinesRepeated)->Unit(benchmark::kMillisecond);

// The file in the data folder of a fresh simulated machine.
void PutInDataDir(const std::wstring& name, const std::string& bytes) {
    sim::Reset();
    DataDir = sim::TempFolder() + L"\\dados";
    sim::SetExecutablePath(sim::TempFolder() + L"\\programa\\vrq.exe");
    sim::PutFile(DataDir + L"\\" + name, bytes);
}

void BM_LoadPhraseBookFromDataDir(benchmark::State& state) {
    PutInDataDir(L"frases.tsv", RepeatedPhraseLines());
    TimeLoads(state, [] { benchmark::DoNotOptimize(LoadPhraseBook()); });
    ClearPhraseBook();
}
BENCHMARK(BM_LoadPhraseBookFromDataDir)->Unit(benchmark::kMillisecond);

void BM_LoadCrashRulesFromDataDir(benchmark::State& state) {
    PutInDataDir(L"crashes.tsv", RepeatedRuleLines());
    TimeLoads(state, [] { LoadCrashRules(); });
    crashRules.clear();
}
BENCHMARK(BM_LoadCrashRulesFromDataDir)->Unit(benchmark::kMillisecond);

// The line repeated as often as the file's cap holds it whole.
std::size_t LinesAtTheCap(const std::string& line) { return kPhraseBookFileCap / line.size(); }

std::string AtTheCap(const std::string& line) {
    std::string file;
    for (std::size_t i = 0; i < LinesAtTheCap(line); ++i)
        file += line;
    return file;
}

void BM_LoadPhraseBookAtTheCap(benchmark::State& state) {
    const std::string line = "frase repetida\tpunicao\n";
    PutInDataDir(L"frases.tsv", AtTheCap(line));
    TimeLoads(
        state, [] { benchmark::DoNotOptimize(LoadPhraseBook()); }, LinesAtTheCap(line));
    ClearPhraseBook();
}
BENCHMARK(BM_LoadPhraseBookAtTheCap)->Unit(benchmark::kMillisecond);

void BM_LoadCrashRulesAtTheCap(benchmark::State& state) {
    const std::string line = "regra repetida\tFalha\t\n";
    PutInDataDir(L"crashes.tsv", AtTheCap(line));
    TimeLoads(
        state, [] { LoadCrashRules(); }, LinesAtTheCap(line));
    crashRules.clear();
}
BENCHMARK(BM_LoadCrashRulesAtTheCap)->Unit(benchmark::kMillisecond);

// The nine settings lines, then lines nobody reads.
void BM_LoadConfigurationFromDataDir(benchmark::State& state) {
    PutInDataDir(L"config.txt", "cidade.exemplo.com:30120\r\n06:00\r\n18:00\r\n0\r\n1\r\n1\r\n0\r\n\r\n1\r\n" +
                                    std::string(kLines - 9, '\n'));
    TimeLoads(state, [] { LoadConfiguration(); });
}
BENCHMARK(BM_LoadConfigurationFromDataDir)->Unit(benchmark::kMillisecond);

}  // namespace
