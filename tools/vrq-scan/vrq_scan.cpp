// vrq-scan: reads a FiveM log (or standard input) the way VRQ's log watcher
// reads it - raw bytes, folded on the way, blocks of 32 KiB - and prints what
// the catalogue, the phrase book and the crash rules make of every line, which
// phrases were found (built-in ones under "catalogo", the phrase book's under
// "frases"), the phrase book's rule that decided the line when one did
// ("regra": queda de rede, kick de todos, kick pelo restart), and what the
// monitor does with every block.
//
//   vrq-scan [--rules crashes.tsv] [--phrases frases.tsv] [FILE|-]
//
// Exit code 0; 2 with a one-line error when an input cannot be read, or when
// the rules or the phrases are larger than VRQ reads (its caps on crashes.tsv
// and frases.tsv).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "base/text.h"
#include "detect/crash_rules.h"
#include "detect/log_verdict.h"
#include "detect/phrase_book.h"
#include "detect/reason_catalogue.h"
#include "monitor/suspension_reasons.h"

namespace {

constexpr std::size_t kBlockSize = 32768;

const char* ReasonName(ReasonClass reason) {
    switch (reason) {
        case ReasonClass::None: return "None";
        case ReasonClass::RestartNotice: return "RestartNotice";
        case ReasonClass::RestartConfirmed: return "RestartConfirmed";
        case ReasonClass::ConnectionError: return "ConnectionError";
        case ReasonClass::Punishment: return "Punishment";
        case ReasonClass::UnexplainedDisconnect: return "UnexplainedDisconnect";
    }
    return "?";
}

// The phrase book's rule that decided a line, when one did.
const char* RuleName(BookRule rule) {
    switch (rule) {
        case BookRule::None: return "";
        case BookRule::NetworkDrop: return "queda de rede";
        case BookRule::MassKick: return "kick de todos";
        case BookRule::KickForRestart: return "kick pelo restart";
    }
    return "?";
}

std::string Describe(LogBlockAction action) {
    switch (action) {
        case LogBlockAction::Nothing: return "nada";
        case LogBlockAction::SuspendForPlatformLicence: return "suspender: " + ToLatin1(kPlatformLicenceReason);
        case LogBlockAction::SuspendForPunishment: return "suspender: " + ToLatin1(kPunishmentReason);
        case LogBlockAction::SuspendUnlessLoading:
            return "suspender: " + ToLatin1(kLogDisconnectReason) + " (nada nos 6 minutos apos um pedido de conexao)";
        case LogBlockAction::RequestRecovery:
            return "pedir recuperacao controlada (se a reconexao automatica permitir)";
    }
    return "?";
}

std::optional<std::string> ReadInput(const std::string& name) {
    if (name == "-") return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Rules or phrases VRQ would read; otherwise the one-line error.
bool WithinCap(const std::string& bytes, std::uint64_t cap, const char* what, const char* name) {
    if (bytes.size() <= cap) return true;
    std::cerr << "vrq-scan: " << what << " " << name << " tem " << bytes.size() << " bytes, acima do limite de " << cap
              << " bytes que o VRQ le\n";
    return false;
}

// The phrases found, built-in ones or the phrase book's; the phrase book's go
// out in UTF-8, as frases.tsv holds them.
std::string Phrases(const std::vector<PhraseFound>& found, bool fromPhraseBook) {
    std::string list;
    for (const PhraseFound& phrase : found)
        if (phrase.fromPhraseBook == fromPhraseBook) list += (list.empty() ? "" : ", ") + ToUtf8(phrase.phrase);
    return list;
}

// Texts go out as the log file holds them: one byte per character up to 255.
void PrintLine(std::string_view bytes, std::size_t number) {
    const std::wstring wide = FromLatin1(bytes);
    std::string rules;
    for (const CrashRule* rule : MatchCrashRules(wide))
        rules += (rules.empty() ? "" : ", ") + ToLatin1(rule->pattern);
    const std::vector<PhraseFound> found = FindPhrases(bytes);
    const TextReasons reasons = FindReasons(std::string_view(bytes));
    std::cout << "linha " << number << ": " << ReasonName(reasons.reason) << " | catalogo: " << Phrases(found, false)
              << " | frases: " << Phrases(found, true) << " | regra: " << RuleName(reasons.rule)
              << " | familia: " << ToLatin1(ClassifyCrash(wide)) << " | regras: " << rules << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::string input = "-";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rules" && i + 1 < argc) {
            const auto rules = ReadInput(argv[++i]);
            if (!rules) {
                std::cerr << "vrq-scan: nao foi possivel ler as regras " << argv[i] << "\n";
                return 2;
            }
            if (!WithinCap(*rules, kCrashRulesFileCap, "as regras", argv[i])) return 2;
            AddCrashRules(*rules);
        } else if (arg == "--phrases" && i + 1 < argc) {
            const auto phrases = ReadInput(argv[++i]);
            if (!phrases) {
                std::cerr << "vrq-scan: nao foi possivel ler as frases " << argv[i] << "\n";
                return 2;
            }
            if (!WithinCap(*phrases, kPhraseBookFileCap, "as frases", argv[i])) return 2;
            AddPhraseFile(*phrases);
        } else {
            input = arg;
        }
    }
    const auto bytes = ReadInput(input);
    if (!bytes) {
        std::cerr << "vrq-scan: nao foi possivel ler " << input << "\n";
        return 2;
    }
    std::cout << "regras: " << crashRules.size() << "\n";
    std::cout << "frases: " << PhraseBook().size() << "\n";
    std::size_t lineNumber = 0;
    for (std::string_view line : TextFileLines(*bytes))
        PrintLine(line, ++lineNumber);
    for (std::size_t start = 0, block = 1; start < bytes->size(); start += kBlockSize, ++block) {
        const std::string_view piece = std::string_view(*bytes).substr(start, kBlockSize);
        const LogBlockVerdict verdict = JudgeLogBlock(piece);
        std::cout << "bloco " << block << " (bytes " << start << "-" << start + piece.size() - 1
                  << "): " << ReasonName(verdict.reason) << " -> " << Describe(verdict.action) << "\n";
    }
    return 0;
}
