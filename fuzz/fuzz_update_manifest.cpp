// Any bytes as the body of version.json: the scanner answers what the
// manifest's expression answers wherever std::regex can run, answers at any
// size, and a version it finds is refused by ParseVersion only for a part of
// more than 8 digits.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "manifest_expression.h"
#include "notify/update_check.h"
#include "notify/update_manifest.h"

namespace {

// std::regex recurses once per repeated character: bodies up to this size
// stay far from the end of the stack, even with the sanitizers' larger frames.
constexpr std::size_t kExpressionLimit = 1024;
constexpr std::size_t kMaxPartDigits = 8;

bool HasLongPart(const std::string& version) {
    std::size_t run = 0;
    for (const char c : version) {
        run = c == '.' ? 0 : run + 1;
        if (run > kMaxPartDigits) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> version = FindPublishedVersion(body);
    if (size <= kExpressionLimit && version != ExpressionVersion(body)) std::abort();
    if (version) {
        const std::vector<std::uint32_t> numbers = ParseVersion(FromUtf8(*version));
        if (numbers.empty() != HasLongPart(*version)) std::abort();
        const auto parts = static_cast<std::size_t>(std::count(version->begin(), version->end(), '.')) + 1;
        if (!numbers.empty() && numbers.size() != parts) std::abort();
        IsNewerVersion(FromUtf8(*version));
    }
    // ParseVersion on any text: at most 4 numbers of at most 8 digits.
    const std::vector<std::uint32_t> any = ParseVersion(FromLatin1(body));
    if (any.size() > 4) std::abort();
    for (const std::uint32_t number : any)
        if (number > 99999999) std::abort();
    return 0;
}
