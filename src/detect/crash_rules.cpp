#include "detect/crash_rules.h"

#include <algorithm>
#include <initializer_list>

#include "base/text.h"

std::vector<CrashRule> crashRules;

namespace {

constexpr std::size_t kMaxRules = 300;
constexpr std::size_t kShortestPattern = 4;
constexpr std::size_t kLongestPattern = 150;

bool ContainsAny(const std::wstring& text, std::initializer_list<const wchar_t*> parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](const wchar_t* p) { return text.find(p) != std::wstring::npos; });
}

bool HasPattern(const std::wstring& pattern) {
    return std::any_of(crashRules.begin(), crashRules.end(), [&](const CrashRule& r) { return r.pattern == pattern; });
}

}  // namespace

void AddCrashRules(std::string_view fileBytes) {
    const std::vector<std::string> lines = SplitFileLines(fileBytes);
    const bool lastLineUnended = !fileBytes.empty() && fileBytes.back() != '\n';
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // A last line without LF keeps its final CR through the split: drop it here.
        if (lastLineUnended && i + 1 == lines.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t first = line.find('\t');
        if (first == std::string_view::npos || first + 1 == line.size()) continue;
        const std::size_t second = line.find('\t', first + 1);
        if (second == std::string_view::npos) continue;
        const std::wstring pattern = FoldAsciiLower(FromLatin1(line.substr(0, first)));
        if (pattern.size() < kShortestPattern || pattern.size() > kLongestPattern) continue;
        if (crashRules.size() >= kMaxRules || HasPattern(pattern)) continue;
        crashRules.push_back(CrashRule{pattern, FromLatin1(line.substr(first + 1, second - first - 1)),
                                       FromLatin1(line.substr(second + 1))});
    }
}

std::vector<const CrashRule*> MatchCrashRules(const std::wstring& text) {
    const std::wstring lower = FoldAsciiLower(text);
    std::vector<const CrashRule*> matches;
    for (const CrashRule& rule : crashRules)
        if (lower.find(rule.pattern) != std::wstring::npos) matches.push_back(&rule);
    std::stable_sort(matches.begin(), matches.end(),
                     [](const CrashRule* a, const CrashRule* b) { return a->pattern.size() > b->pattern.size(); });
    return matches;
}

std::wstring ClassifyCrash(const std::wstring& text) {
    const std::wstring t = FoldAsciiLower(text);
    if (ContainsAny(t, {L"legacy crash hash:"})) return L"Crash GTA V (relatorio de falha)";
    if (ContainsAny(t, {L"gta5_b"}) && ContainsAny(t, {L"!sub_", L"crash signature:", L"caused fivem to stop working"}))
        return L"Crash GTA V (relatorio de falha)";
    const auto matches = MatchCrashRules(text);
    if (!matches.empty()) return matches.front()->label;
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
