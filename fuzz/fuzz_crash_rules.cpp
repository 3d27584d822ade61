// Any bytes as crashes.tsv, then as a window text: loading keeps the table's
// limits and matching never crashes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "detect/crash_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    crashRules.clear();
    AddCrashRules(bytes);
    if (crashRules.size() > 300) std::abort();
    for (const CrashRule& rule : crashRules)
        if (rule.pattern.size() < 4 || rule.pattern.size() > 150 || rule.pattern != FoldAsciiLower(rule.pattern) ||
            rule.guidance.size() > 500)
            std::abort();
    const std::wstring text = FromLatin1(bytes);
    const auto matches = MatchCrashRules(text);
    for (std::size_t i = 1; i < matches.size(); ++i)
        if (matches[i - 1]->pattern.size() < matches[i]->pattern.size()) std::abort();
    ClassifyCrash(text);
    return 0;
}
