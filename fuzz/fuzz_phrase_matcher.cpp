// The one-pass automaton, with no phrase book, against the plain search of
// every phrase that it replaced (reference_catalogue.h): on the input bytes as
// a log block, on log text composed from them out of phrases spelt right and
// wrong, in the 8-bit form and the wide form. Any difference aborts.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "detect/log_verdict.h"
#include "detect/reason_catalogue.h"
#include "reference_catalogue.h"

namespace {

// What composed text is made of: the phrases, near misses, other spellings,
// line ends, white space and broken or foreign bytes.
const char* const kPieces[] = {
    "disconnected by server",
    "connection rejected",
    "disconnected:",
    "you are banned",
    "you have been banned",
    "you were banned",
    "you are permanently banned",
    "you have been kicked",
    "you were kicked",
    "you are kicked",
    "voce foi banido",
    "voce foi expulso",
    "not whitelisted",
    "not on the whitelist",
    "afk kick",
    "banned",
    "banido",
    "kicked",
    "expulso",
    "whitelist",
    "platform license agreement",
    "servidor reiniciando",
    "server restarting",
    "server is restarting",
    "scheduled restart",
    "servidor reiniciar",
    "servidor vai reiniciar",
    "server will restart",
    "restart scheduled",
    "servidor esta agendado",
    "reinicio do servidor",
    "connection timed out",
    "connection lost",
    "ocorreu um erro inesperado",
    "Disconnected By Server",
    "disconnected  by server",
    "disconnected\tby server",
    "voc\xC3\xAA foi banido",
    "voc\xEA foi banido",
    "SERVER RESTARTING",
    "server restartin",
    "isconnected:",
    "connection  lost",
    "ban\xE2\x80ned",
    "platform license\u00A0agreement",
    "\xC3\xA9",
    "\xEA",
    "\xC3",
    "\xE2\x80",
    "\xCC\x81",
    "\xE2\x80\x8B",
    "\xF0\x9F\x98\x80",
    "\x80",
    "\xFF",
    "\r\n",
    "\n",
    "\r",
    " ",
    "  ",
    "\t",
    "[    48213] [b3258_GameProc]  UV loop: httpClient/ ",
    "[txAdmin] ",
    ": ",
};

void Check(bool same) {
    if (!same) std::abort();
}

// A byte below 64 stands for a piece, any other for itself.
std::string Compose(const std::uint8_t* data, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        if (b < 64) {
            text += kPieces[b % std::size(kPieces)];
        } else {
            text += static_cast<char>(b);
        }
    }
    return text;
}

LogBlockAction ReferenceAction(std::string_view lower) {
    if (reference::HasPlatformRestriction(lower)) return LogBlockAction::SuspendForPlatformLicence;
    switch (reference::ClassifyLogText(lower)) {
        case ReasonClass::UnexplainedDisconnect: return LogBlockAction::SuspendUnlessLoading;
        case ReasonClass::Punishment: return LogBlockAction::SuspendForPunishment;
        case ReasonClass::RestartConfirmed:
        case ReasonClass::ConnectionError: return LogBlockAction::RequestRecovery;
        default: return LogBlockAction::Nothing;
    }
}

void CompareEightBit(const std::string& text) {
    const std::string lower = FoldAsciiLower(text);
    // Asked on text given lowered, or given with its capitals, which then never match.
    for (const std::string* given : {&text, &lower}) {
        const std::string_view view(*given);
        Check(ClassifyReason(view) == reference::ClassifyReason(view));
        Check(HasPlatformRestriction(view) == reference::HasPlatformRestriction(view));
        Check(ClassifyLogText(view) == reference::ClassifyLogText(view));
    }
    // Asked on the text as read, which the old detectors lowered first.
    const std::string_view lowered(lower);
    const TextReasons found = FindReasons(std::string_view(text));
    Check(found.reason == reference::ClassifyReason(lowered));
    Check(found.platformRestriction == reference::HasPlatformRestriction(lowered));
    Check(found.disconnectScreen == reference::ContainsAny(lowered, reference::kDisconnectScreen));
    const BlockReasons block = FindLogBlockReasons(text);
    Check(block.reason == reference::ClassifyLogText(lowered));
    Check(block.platformRestriction == reference::HasPlatformRestriction(lowered));
    Check(JudgeLogBlock(text).action == ReferenceAction(lowered));
}

void CompareWide(const std::wstring& text) {
    const std::wstring lower = FoldAsciiLower(text);
    for (const std::wstring* given : {&text, &lower}) {
        const std::wstring_view view(*given);
        Check(ClassifyReason(view) == reference::ClassifyReason(view));
        Check(HasPlatformRestriction(view) == reference::HasPlatformRestriction(view));
    }
    const std::wstring_view lowered(lower);
    const TextReasons found = FindReasons(std::wstring_view(text));
    Check(found.reason == reference::ClassifyReason(lowered));
    Check(found.platformRestriction == reference::HasPlatformRestriction(lowered));
    Check(found.disconnectScreen == reference::ContainsAny(lowered, reference::kDisconnectScreen));
}

// Units of 16 bits from pairs of bytes: every UTF-16 unit, lone surrogates included.
std::wstring SixteenBitUnits(const std::uint8_t* data, std::size_t size) {
    std::wstring units;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!PhraseBook().empty()) std::abort();
    const std::string raw(reinterpret_cast<const char*>(data), size);
    CompareEightBit(raw);
    CompareWide(FromLatin1(raw));
    CompareWide(SixteenBitUnits(data, size));
    const std::string composed = Compose(data, size);
    CompareEightBit(composed);
    CompareWide(FromUtf8(composed));
    CompareWide(FromLatin1(composed));
    return 0;
}
