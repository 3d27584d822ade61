#include "notify/update_manifest.h"

namespace {

constexpr std::string_view kKey = "\"versao\"";
constexpr std::size_t kMaxVersionRuns = 4;

// White space as the "C" locale classifies a byte: space, tab, LF, VT, FF, CR.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    return at;
}

// From just after the opening quote: runs of digits joined by single dots,
// then the closing quote.
std::optional<std::string_view> ReadQuotedVersion(std::string_view text, std::size_t begin) {
    std::size_t at = begin;
    for (std::size_t runs = 1;; ++runs) {
        const std::size_t digits = at;
        while (at < text.size() && IsDigit(text[at]))
            ++at;
        if (at == digits || at == text.size()) return std::nullopt;
        if (text[at] == '"') return text.substr(begin, at - begin);
        if (text[at] != '.' || runs == kMaxVersionRuns) return std::nullopt;
        ++at;
    }
}

}  // namespace

std::optional<std::string> FindPublishedVersion(std::string_view body) {
    // Keys may overlap ("versao"versao"), so every start is tried in turn.
    for (std::size_t key = body.find(kKey); key != std::string_view::npos; key = body.find(kKey, key + 1)) {
        std::size_t at = SkipSpace(body, key + kKey.size());
        if (at == body.size() || body[at] != ':') continue;
        at = SkipSpace(body, at + 1);
        if (at == body.size() || body[at] != '"') continue;
        if (const auto version = ReadQuotedVersion(body, at + 1)) return std::string(*version);
    }
    return std::nullopt;
}
