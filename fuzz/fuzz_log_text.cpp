// Any bytes as a log block: the verdict and the per-line classification never
// crash, and a block's class is always one of the catalogue's.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "detect/log_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string block(reinterpret_cast<const char*>(data), size);
    const std::string lower = FoldAsciiLower(block);
    const LogBlockVerdict verdict = JudgeLogBlock(lower);
    const int value = static_cast<int>(verdict.reason);
    if (value < 0 || value > 5) std::abort();
    // The wide form agrees with the 8-bit form on the same text.
    if (ClassifyReason(std::string_view(lower)) != ClassifyReason(std::wstring_view(FromLatin1(lower)))) std::abort();
    return 0;
}
