// The crash rules' one-pass automaton against the search rule by rule that it
// replaced (tests/unit/reference_crash_rules.h). The input up to its first two
// NUL bytes is a crashes.tsv, and the rules it loads are asked of the input
// itself as a window text and of a text composed from the rest, in which a
// byte below 64 stands for a loaded pattern (its letters in capitals when the
// byte is odd), 0xFD for a character above 255 and any other byte for itself.
// Then the table is emptied, filled from the rest and asked again. Any
// difference aborts.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "detect/crash_rules.h"
#include "reference_crash_rules.h"

namespace {

std::wstring Compose(std::string_view recipe) {
    std::wstring text;
    for (const char c : recipe) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 64 && !crashRules.empty()) {
            std::wstring pattern = crashRules[b % crashRules.size()].pattern;
            if (b % 2 == 1)
                for (wchar_t& u : pattern)
                    if (u >= L'a' && u <= L'z') u = static_cast<wchar_t>(u - L'a' + L'A');
            text += pattern;
        } else if (b == 0xFD) {
            text += L'\u0141';
        } else {
            text += static_cast<wchar_t>(b);
        }
    }
    return text;
}

void Compare(const std::wstring& text) {
    if (MatchCrashRules(text) != reference::MatchCrashRules(text)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(bytes.find(std::string_view("\0\0", 2)), bytes.size());
    const std::string_view rules = bytes.substr(0, split);
    const std::string_view rest = bytes.substr(std::min(split + 2, bytes.size()));
    crashRules.clear();
    AddCrashRules(rules);
    Compare(FromLatin1(bytes));
    Compare(Compose(rest));
    crashRules.clear();
    AddCrashRules(rest);
    Compare(Compose(rules));
    Compare(Compose(rest));
    return 0;
}
