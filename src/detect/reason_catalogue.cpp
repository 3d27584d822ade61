#include "detect/reason_catalogue.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace {

using Phrases = std::initializer_list<const char*>;

const Phrases kDisconnect = {"disconnected by server", "connection rejected", "disconnected:"};
const Phrases kExplicitPunishment = {
    "you are banned",       "you have been banned", "you were banned",      "you are permanently banned",
    "you have been kicked", "you were kicked",      "you are kicked",       "voce foi banido",
    "voce foi expulso",     "not whitelisted",      "not on the whitelist", "afk kick",
};
// These count only next to a disconnect phrase.
const Phrases kPunishmentWords = {"banned", "banido", "kicked", "expulso", "whitelist"};
constexpr const char* kPlatformRestriction = "platform license agreement";
const Phrases kServerRestart = {
    "servidor reiniciando",   "server restarting",      "server is restarting", "scheduled restart",
    "servidor reiniciar",     "servidor vai reiniciar", "server will restart",  "restart scheduled",
    "servidor esta agendado", "reinicio do servidor",
};
const Phrases kConnectionError = {"connection timed out", "connection lost", "ocorreu um erro inesperado"};

// The ASCII phrase as a plain substring, each phrase byte widened to the
// text's unit; the fast find of the standard strings does the searching.
bool Contains(std::string_view text, const char* phrase) { return text.find(phrase) != std::string_view::npos; }

bool Contains(std::wstring_view text, const char* phrase) {
    wchar_t wide[64];
    std::size_t length = 0;
    while (phrase[length] != '\0') {
        wide[length] = static_cast<wchar_t>(static_cast<unsigned char>(phrase[length]));
        ++length;
    }
    return text.find(std::wstring_view(wide, length)) != std::wstring_view::npos;
}

template <typename Char>
bool ContainsAny(std::basic_string_view<Char> text, const Phrases& phrases) {
    return std::any_of(phrases.begin(), phrases.end(), [&](const char* p) { return Contains(text, p); });
}

template <typename Char>
ReasonClass Classify(std::basic_string_view<Char> text) {
    const bool disconnect = ContainsAny(text, kDisconnect);
    const bool punishment =
        ContainsAny(text, kExplicitPunishment) || (disconnect && ContainsAny(text, kPunishmentWords));
    if (punishment || Contains(text, kPlatformRestriction)) return ReasonClass::Punishment;
    if (ContainsAny(text, kServerRestart))
        return disconnect ? ReasonClass::RestartConfirmed : ReasonClass::RestartNotice;
    if (disconnect) return ReasonClass::UnexplainedDisconnect;
    if (ContainsAny(text, kConnectionError)) return ReasonClass::ConnectionError;
    return ReasonClass::None;
}

}  // namespace

ReasonClass ClassifyReason(std::string_view lowerText) { return Classify(lowerText); }
ReasonClass ClassifyReason(std::wstring_view lowerText) { return Classify(lowerText); }
bool HasPlatformRestriction(std::string_view lowerText) { return Contains(lowerText, kPlatformRestriction); }
bool HasPlatformRestriction(std::wstring_view lowerText) { return Contains(lowerText, kPlatformRestriction); }

ReasonClass ClassifyLogText(std::string_view lowerBlock) {
    ReasonClass largest = ReasonClass::None;
    while (!lowerBlock.empty()) {
        const std::size_t lf = lowerBlock.find('\n');
        const ReasonClass line = ClassifyReason(lowerBlock.substr(0, lf));
        if (line == ReasonClass::Punishment) return line;
        largest = std::max(largest, line);
        if (lf == std::string_view::npos) break;
        lowerBlock.remove_prefix(lf + 1);
    }
    return largest;
}
