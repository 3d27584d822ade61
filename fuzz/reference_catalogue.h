// The catalogue as it was before the one-pass automaton: every phrase searched
// on its own in text already lowered (A to Z), lines split first. Kept only as
// the reference the automaton must agree with when no phrase book is loaded.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "detect/reason_catalogue.h"

namespace reference {

using Phrases = std::initializer_list<const char*>;

inline const Phrases kDisconnect = {"disconnected by server", "connection rejected", "disconnected:"};
inline const Phrases kExplicitPunishment = {
    "you are banned",       "you have been banned", "you were banned",      "you are permanently banned",
    "you have been kicked", "you were kicked",      "you are kicked",       "voce foi banido",
    "voce foi expulso",     "not whitelisted",      "not on the whitelist", "afk kick",
};
inline const Phrases kPunishmentWords = {"banned", "banido", "kicked", "expulso", "whitelist"};
constexpr const char* kPlatformRestriction = "platform license agreement";
inline const Phrases kServerRestart = {
    "servidor reiniciando",   "server restarting",      "server is restarting", "scheduled restart",
    "servidor reiniciar",     "servidor vai reiniciar", "server will restart",  "restart scheduled",
    "servidor esta agendado", "reinicio do servidor",
};
inline const Phrases kConnectionError = {"connection timed out", "connection lost", "ocorreu um erro inesperado"};
// What the OCR reader took for a disconnect screen.
inline const Phrases kDisconnectScreen = {"disconnected by server", "connection lost", "connection timed out"};

// The ASCII phrase as a plain substring, each phrase byte widened to the text's unit.
template <typename Char>
bool Contains(std::basic_string_view<Char> text, const char* phrase) {
    Char wide[64];
    std::size_t length = 0;
    for (; phrase[length] != '\0'; ++length)
        wide[length] = static_cast<Char>(static_cast<unsigned char>(phrase[length]));
    return text.find(std::basic_string_view<Char>(wide, length)) != std::basic_string_view<Char>::npos;
}

template <typename Char>
bool ContainsAny(std::basic_string_view<Char> text, const Phrases& phrases) {
    return std::any_of(phrases.begin(), phrases.end(), [&](const char* p) { return Contains(text, p); });
}

template <typename Char>
bool HasPlatformRestriction(std::basic_string_view<Char> lowerText) {
    return Contains(lowerText, kPlatformRestriction);
}

template <typename Char>
ReasonClass ClassifyReason(std::basic_string_view<Char> text) {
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

inline ReasonClass ClassifyLogText(std::string_view lowerBlock) {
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

}  // namespace reference
