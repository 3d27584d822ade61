// The catalogue over a 32 KiB block of log lines as FiveM writes them, the
// most the log watcher reads in one scan: with the built-in lists alone, with
// the shipped phrase book, and with a phrase book of 1000 phrases; the same
// over lines in the players' languages, with the folding and decoding of them
// alone; and a memchr over the block, the floor any scan of it stands on.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "base/text.h"
#include "detect/log_verdict.h"
#include "detect/phrase_book.h"
#include "detect/reason_catalogue.h"
#include "detect/text_folding.h"
#include "fivem_log_block.h"

namespace {

// The same 32 KiB of lines in the players' languages: accented Portuguese,
// French and Polish, Cyrillic, Greek, and a line of Latin-1 bytes as some
// resources still write them. Every character beyond ASCII takes the folding's
// slow path.
std::string AccentedBlock() {
    const char* const lines[] = {
        "[    123460] [    scripting]             MainThrd/ Voc\xC3\xAA foi desconectado: conex\xC3\xA3o perdida\r\n",
        "[    123461] [    scripting]             MainThrd/ Manuten\xC3\xA7\xC3\xA3o agendada \xC3\xA0s 18h\r\n",
        "[    123462] [    scripting]             MainThrd/ Vous avez \xC3\xA9t\xC3\xA9 expuls\xC3\xA9 du serveur\r\n",
        "[    123463] [    scripting]             MainThrd/ Zosta\u0142e\u015B wyrzucony z serwera\r\n",
        "[    123464] [    scripting]             MainThrd/ \xD0\x92\xD1\x8B \xD0\xB7\xD0\xB0\xD0\xB1\xD0\xB0\xD0\xBD\xD0\xB5\xD0\xBD\xD1\x8B "
        "\xD0\xBD\xD0\xB0 \xD1\x81\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB5\xD1\x80\xD0\xB5\r\n",
        "[    123465] [    scripting]             MainThrd/ \xCE\x91\xCF\x80\xCE\xBF\xCE\xBA\xCE\xBB\xCE\xB5\xCE\xAF\xCF\x83\xCF\x84\xCE\xB7\xCE\xBA\xCE\xB5\xCF\x82 "
        "\xCE\xB1\xCF\x80\xCF\x8C \xCF\x84\xCE\xBF\xCE\xBD \xCE\xB4\xCE\xB9\xCE\xB1\xCE\xBA\xCE\xBF\xCE\xBC\xCE\xB9\xCF\x83\xCF\x84\xCE\xAE\r\n",
        "[    123466] [    scripting]             MainThrd/ Conex\xE3o recusada pelo servidor (Latin-1)\r\n",
    };
    std::string block;
    for (std::size_t i = 0; block.size() < 32768; ++i)
        block += lines[i % std::size(lines)];
    block.resize(32768);
    return block;
}

const std::string& LowerBlock() {
    static const std::string lower = FoldAsciiLower(RealisticBlock());
    return lower;
}

std::string ShippedPhraseBook() {
    std::ifstream in(VRQ_SOURCE_DIR "/package/frases.tsv", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// 1000 phrases of two to five words, in the languages of the shipped book's
// sources, some of them Cyrillic and Greek.
std::string ThousandPhrases() {
    const char* const words[] = {
        "servidor",
        "reiniciando",
        "desligando",
        "voc\xC3\xAA",
        "foi",
        "banido",
        "expulso",
        "permanentemente",
        "whitelist",
        "precisa",
        "entrar",
        "discord",
        "conectar",
        "manuten\xC3\xA7\xC3\xA3o",
        "agendado",
        "cidade",
        "server",
        "shutting",
        "down",
        "restart",
        "kicked",
        "banned",
        "reason",
        "please",
        "reconnect",
        "later",
        "has",
        "sido",
        "baneado",
        "expulsado",
        "reinicio",
        "apagando",
        "el",
        "de",
        "este",
        "serveur",
        "vous",
        "avez",
        "\xC3\xA9t\xC3\xA9",
        "banni",
        "wurdest",
        "gebannt",
        "zostałeś",
        "zbanowany",
        "\xD0\xB2\xD1\x8B",
        "\xD0\xB7\xD0\xB0\xD0\xB1\xD0\xB0\xD0\xBD\xD0\xB5\xD0\xBD\xD1\x8B",
        "\xD1\x81\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB5\xD1\x80",
        "\xCE\xB1\xCF\x80\xCE\xBF\xCE\xBA\xCE\xBB\xCE\xB5\xCE\xAF\xCF\x83\xCF\x84\xCE\xB7\xCE\xBA\xCE\xB5\xCF\x82",
        "admin",
        "fila",
        "espera",
        "licen\xC3\xA7"
        "a",
        "rockstar",
        "steam",
        "aberta",
        "txadmin",
    };
    const char* const classes[] = {"desconexao",           "punicao",  "palavra-punicao",
                                   "restricao-plataforma", "reinicio", "erro-conexao"};
    std::mt19937 random(1000);
    std::string file;
    for (int i = 0; i < 1000; ++i) {
        const int count = 2 + static_cast<int>(random() % 4);
        std::string phrase;
        for (int w = 0; w < count; ++w)
            phrase += std::string(w == 0 ? "" : " ") + words[random() % std::size(words)];
        file += phrase + " " + std::to_string(i) + "\t" + classes[random() % std::size(classes)] + "\n";
    }
    return file;
}

void ClassifyBlock(benchmark::State& state) {
    const std::string& lower = LowerBlock();
    for (auto _ : state)
        benchmark::DoNotOptimize(ClassifyLogText(lower));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(lower.size()));
    state.counters["phrases"] = static_cast<double>(PhraseBook().size());
}

void BM_ClassifyLogText(benchmark::State& state) {
    ClearPhraseBook();
    ClassifyBlock(state);
}
BENCHMARK(BM_ClassifyLogText);

void BM_ClassifyLogTextShippedPhraseBook(benchmark::State& state) {
    ClearPhraseBook();
    AddPhraseFile(ShippedPhraseBook());
    ClassifyBlock(state);
    ClearPhraseBook();
}
BENCHMARK(BM_ClassifyLogTextShippedPhraseBook);

void BM_ClassifyLogText1000Phrases(benchmark::State& state) {
    ClearPhraseBook();
    AddPhraseFile(ThousandPhrases());
    ClassifyBlock(state);
    ClearPhraseBook();
}
BENCHMARK(BM_ClassifyLogText1000Phrases);

// What the log watcher asks: the block as read, capitals and all.
void BM_JudgeLogBlockAsReadShippedPhraseBook(benchmark::State& state) {
    ClearPhraseBook();
    AddPhraseFile(ShippedPhraseBook());
    const std::string block = RealisticBlock();
    for (auto _ : state)
        benchmark::DoNotOptimize(JudgeLogBlock(block));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(block.size()));
    ClearPhraseBook();
}
BENCHMARK(BM_JudgeLogBlockAsReadShippedPhraseBook);

void BM_JudgeLogBlockAccentedShippedPhraseBook(benchmark::State& state) {
    ClearPhraseBook();
    AddPhraseFile(ShippedPhraseBook());
    const std::string block = AccentedBlock();
    for (auto _ : state)
        benchmark::DoNotOptimize(JudgeLogBlock(block));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(block.size()));
    ClearPhraseBook();
}
BENCHMARK(BM_JudgeLogBlockAccentedShippedPhraseBook);

// The folded form of the whole block, as a phrase's is made, and the block as
// wide text, as the program reads its own UTF-8 files.
void BM_FoldTextAccented(benchmark::State& state) {
    const std::string block = AccentedBlock();
    for (auto _ : state)
        benchmark::DoNotOptimize(FoldText(block));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(block.size()));
}
BENCHMARK(BM_FoldTextAccented);

void BM_FromUtf8Accented(benchmark::State& state) {
    const std::string block = AccentedBlock();
    for (auto _ : state)
        benchmark::DoNotOptimize(FromUtf8(block));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(block.size()));
}
BENCHMARK(BM_FromUtf8Accented);

void BM_MemchrOverTheBlock(benchmark::State& state) {
    const std::string& lower = LowerBlock();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lower.data());
        benchmark::DoNotOptimize(std::memchr(lower.data(), '\x01', lower.size()));  // absent: the whole block
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(lower.size()));
}
BENCHMARK(BM_MemchrOverTheBlock);

}  // namespace
