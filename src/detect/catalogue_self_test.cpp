#include "detect/catalogue_self_test.h"

#include <algorithm>
#include <string>

#include "app/activity_log.h"
#include "detect/crash_rules.h"

void RunCatalogueSelfTest() {
    LoadCrashRules();
    std::size_t selfMatches = 0;
    for (const CrashRule& rule : crashRules) {
        const auto matches = MatchCrashRules(rule.pattern);
        selfMatches += std::find(matches.begin(), matches.end(), &rule) != matches.end();
    }
    const std::size_t multiple = MatchCrashRules(L"Fatal error: 0xc0000005").size();
    const bool negativeOk = MatchCrashRules(L"ordinary sample xyz").empty();
    LogActivity(L"TESTE: " + std::to_wstring(selfMatches) + L"/" + std::to_wstring(crashRules.size()) +
                L" regras; teste multiplo: " + std::to_wstring(multiple) + L"; negativo: " +
                (negativeOk ? L"OK" : L"FALHOU"));
    LogActivity(L"Teste textual simulado; nenhum processo foi fechado.");
}
