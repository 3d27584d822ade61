// The crash rules' matching as it was before the one-pass automaton: each
// pattern searched on its own in the text with A to Z lowered, the rows found
// ordered longest first, rows of equal length in table order. Kept only as the
// reference the automaton must agree with (the unit tests and
// fuzz/fuzz_crash_matcher.cpp).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "detect/crash_rules.h"

namespace reference {

inline std::vector<const CrashRule*> MatchCrashRules(const std::wstring& text) {
    const std::wstring lower = FoldAsciiLower(text);
    std::vector<const CrashRule*> matches;
    for (const CrashRule& rule : crashRules)
        if (lower.find(rule.pattern) != std::wstring::npos) matches.push_back(&rule);
    std::stable_sort(matches.begin(), matches.end(),
                     [](const CrashRule* a, const CrashRule* b) { return a->pattern.size() > b->pattern.size(); });
    return matches;
}

}  // namespace reference
