/*
 * Keeps the player's crash rules as a table, finds the rows that occur in a text and names its
 * crash family. Rows enter through AddCrashRules, which marks the matcher stale; the next match
 * rebuilds it from the table. ClassifyCrash puts the longest matching rule between fixed tests
 * that outrank the rules and broader ones that serve as fallbacks. The table and the matcher are
 * shared state used without a lock.
 */
#include "detect/crash_rules.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_set>

#include "base/text.h"
#include "detect/phrase_matcher.h"

std::vector<CrashRule> crashRules;

namespace {

constexpr std::size_t kMaxRules = 300;
constexpr std::size_t kShortestPattern = 4;
constexpr std::size_t kLongestPattern = 150;
constexpr std::size_t kLongestGuidance = 500;

// The search is case-sensitive, so ClassifyCrash passes lowered text and lower-case parts.
bool ContainsAny(const std::wstring& text, std::initializer_list<const wchar_t*> parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](const wchar_t* p) { return text.find(p) != std::wstring::npos; });
}

// The automaton of the table's patterns, built again at the first match after
// the table changed (rows added, or the table emptied).
struct RuleMatcher {
    bool stale = true;
    std::size_t rows = 0;
    PhraseMatcher matcher{{}, {}, MatcherFolding::LettersOnly};
};

RuleMatcher& CurrentRuleMatcher() {
    static RuleMatcher current;
    return current;
}

const PhraseMatcher& MatcherOfTheTable() {
    RuleMatcher& current = CurrentRuleMatcher();
    // Both tests are needed. A reload may leave the same number of rows with other patterns, which
    // only the flag shows; emptying a table of 12 rows without adding a file leaves the flag down,
    // and 12 against 0 shows it.
    if (current.stale || current.rows != crashRules.size()) {
        // Each pattern as the bytes of its characters, all of them below 256.
        std::vector<MatcherPhrase> patterns;
        patterns.reserve(crashRules.size());
        // Phrases go in by row, so an index the matcher returns is an index into crashRules.
        for (const CrashRule& rule : crashRules)
            patterns.push_back(MatcherPhrase{ToLatin1(rule.pattern), 0, false});
        current.matcher = PhraseMatcher(patterns, {}, MatcherFolding::LettersOnly);
        current.rows = crashRules.size();
        current.stale = false;
    }
    return current.matcher;
}

}  // namespace

void AddCrashRules(std::string_view fileBytes) {
    std::unordered_set<std::wstring> patterns;
    // Starting from the rows already held lets a pattern of an earlier file win over the same one
    // here.
    for (const CrashRule& rule : crashRules)
        patterns.insert(rule.pattern);
    const bool lastLineUnended = !fileBytes.empty() && fileBytes.back() != '\n';
    const TextFileLines lines(fileBytes);
    for (auto at = lines.begin(); at != lines.end() && crashRules.size() < kMaxRules;) {
        std::string_view line = *at;
        // A last line without LF keeps its final CR through the split: drop it here.
        if (++at == lines.end() && lastLineUnended && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t first = line.find('\t');
        if (first == std::string_view::npos || first + 1 == line.size()) continue;
        // The label ends at the second tab, and later tabs stay in the guidance. In "abcd", tab,
        // "Label", tab, "Do this", first is 4, second is 10 and the guidance has 18 - 10 - 1 = 7
        // characters.
        const std::size_t second = line.find('\t', first + 1);
        if (second == std::string_view::npos) continue;
        // One character per byte: the lengths are known before anything is converted.
        if (first < kShortestPattern || first > kLongestPattern || line.size() - second - 1 > kLongestGuidance)
            continue;
        // Lowered before the duplicate test, so "ABCD" and "abcd" are one pattern; the matcher
        // lowers only the text, and a capital left here would never match.
        std::wstring pattern = FoldAsciiLower(FromLatin1(line.substr(0, first)));
        if (!patterns.insert(pattern).second) continue;
        crashRules.push_back(CrashRule{std::move(pattern), FromLatin1(line.substr(first + 1, second - first - 1)),
                                       FromLatin1(line.substr(second + 1))});
    }
    CurrentRuleMatcher().stale = true;
}

// The pointers lead into crashRules, so they last only until the table grows or is emptied.
std::vector<const CrashRule*> MatchCrashRules(const std::wstring& text) {
    std::vector<const CrashRule*> matches;
    for (const std::size_t row : MatcherOfTheTable().PhrasesIn(std::wstring_view(text), TextLetters::AsWritten))
        matches.push_back(&crashRules[row]);
    // The rows arrive in ascending order, and the stable sort keeps that order among equal
    // lengths.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const CrashRule* a, const CrashRule* b) { return a->pattern.size() > b->pattern.size(); });
    return matches;
}

std::wstring ClassifyCrash(const std::wstring& text) {
    const std::wstring t = FoldAsciiLower(text);
    if (ContainsAny(t, {L"legacy crash hash:"})) return L"Crash GTA V (relatorio de falha)";
    // A build name alone is not enough to outrank the player's rules; without one of these signs
    // it waits for the test further down.
    if (ContainsAny(t, {L"gta5_b"}) && ContainsAny(t, {L"!sub_", L"crash signature:", L"caused fivem to stop working"}))
        return L"Crash GTA V (relatorio de falha)";
    // Takes the text as written, since the matcher lowers A to Z itself.
    const auto matches = MatchCrashRules(text);
    if (!matches.empty()) return matches.front()->label;
    // From here the order decides: a text with both "ntdll.dll" and "crash" gets the Windows
    // library label, because the general words come later.
    if (ContainsAny(t, {L"connection rejected by", L"falha na conex", L"ocorreu um erro inesperado"}))
        return L"Conexao rejeitada / erro inesperado";
    if (ContainsAny(t, {L"disconnected by server", L"txadmin"})) return L"Desconexao do servidor / txAdmin";
    if (ContainsAny(t, {L"gta5_b", L"gtaprocess.exe"})) return L"Crash GTA V (assinatura de build)";
    if (ContainsAny(t, {L"kernelbase.dll", L"ntdll.dll"})) return L"Crash em biblioteca do Windows";
    if (ContainsAny(t, {L"citizenfx", L"five m has stopped"})) return L"Falha do cliente FiveM";
    if (ContainsAny(t, {L"exception", L"unhandled"})) return L"Excecao nao tratada";
    if (ContainsAny(t, {L"fatal error", L"crash", L"stopped working"})) return L"Crash / erro fatal";
    if (ContainsAny(t, {L"connection lost", L"connection timed out"})) return L"Conexao perdida";
    return std::wstring();
}
