// The expression that defines a valid "versao" value of version.json, run by
// std::regex: the reference the manifest scanner is checked against. Its
// matcher recurses once per repeated character, so it is only given bodies
// with short runs.
#pragma once

#include <optional>
#include <regex>
#include <string>

inline std::optional<std::string> ExpressionVersion(const std::string& body) {
    static const std::regex versao(R"re("versao"\s*:\s*"([0-9]+(?:\.[0-9]+){0,3})")re", std::regex::ECMAScript);
    std::smatch match;
    if (!std::regex_search(body, match, versao)) return std::nullopt;
    return match[1].str();
}
