// The player's crash rules from crashes.tsv (pattern, family label, guidance)
// and the crash family of a window text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CrashRule {
    std::wstring pattern;  // lower case (A to Z), 4 to 150 characters
    std::wstring label;
    std::wstring guidance;  // may be empty
};

// At most 300 rows, no two with the same pattern, in load order.
extern std::vector<CrashRule> crashRules;

// DataDir\crashes.tsv first (copied from beside the executable when missing),
// then the file beside the executable; the first row of a pattern wins.
void LoadCrashRules();
// Appends the rule lines of one crashes.tsv (its bytes as read) to crashRules.
void AddCrashRules(std::string_view fileBytes);
// Every row whose pattern occurs in the text, longest pattern first.
std::vector<const CrashRule*> MatchCrashRules(const std::wstring& text);
// The crash family of the text; empty when none applies.
std::wstring ClassifyCrash(const std::wstring& text);
