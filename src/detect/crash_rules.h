// The player's crash rules from crashes.tsv (pattern, family label, guidance)
// and the crash family of a window text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CrashRule {
    std::wstring pattern;  // lower case (A to Z), 4 to 150 characters
    std::wstring label;
    std::wstring guidance;  // may be empty; at most 500 characters
};

// At most 300 rows, no two with the same pattern, in load order. It changes
// only by AddCrashRules and by being emptied.
extern std::vector<CrashRule> crashRules;

// A crashes.tsv larger than this is not read: 300 rows at their longest take
// about 200 KiB, a real table a few.
constexpr std::uint64_t kCrashRulesFileCap = std::uint64_t{1} << 20;

// DataDir\crashes.tsv first (copied from beside the executable when missing),
// then the file beside the executable; the first row of a pattern wins.
void LoadCrashRules();
// Appends the rule lines of one crashes.tsv (its bytes as read) to crashRules.
void AddCrashRules(std::string_view fileBytes);
// Every row whose pattern occurs in the text (A to Z lowered), longest pattern
// first, rows of equal length in table order; one pass over the text for all
// patterns (phrase_matcher.h).
std::vector<const CrashRule*> MatchCrashRules(const std::wstring& text);
// The crash family of the text; empty when none applies.
std::wstring ClassifyCrash(const std::wstring& text);
