// The one-pass automaton with the shipped phrase book against a plain reading
// of the documented rules: every phrase searched on its own (a built-in one as
// its exact bytes in the lowered text, a phrase book's one in the folded
// text), lines split first, and the catalogue's precedence with the book's own
// rules written out. Texts are composed from the book's phrases, the built-in
// ones, separators and broken or foreign bytes; any difference aborts.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/text.h"
#include "detect/log_verdict.h"
#include "detect/phrase_book.h"
#include "detect/reason_catalogue.h"
#include "detect/text_folding.h"
#include "reference_catalogue.h"

namespace {

constexpr std::size_t kLists = kPhraseListCount;

struct BuiltIn {
    const char* phrase;
    PhraseList list;
};

std::vector<BuiltIn> BuiltInLists() {
    std::vector<BuiltIn> all;
    const auto add = [&](const reference::Phrases& phrases, PhraseList list) {
        for (const char* p : phrases)
            all.push_back({p, list});
    };
    add(reference::kDisconnect, PhraseList::Disconnect);
    add(reference::kExplicitPunishment, PhraseList::ExplicitPunishment);
    add(reference::kPunishmentWords, PhraseList::PunishmentWord);
    all.push_back({reference::kPlatformRestriction, PhraseList::PlatformRestriction});
    add(reference::kServerRestart, PhraseList::ServerRestart);
    add(reference::kConnectionError, PhraseList::ConnectionError);
    return all;
}

const std::vector<BuiltIn>& BuiltIns() {
    static const std::vector<BuiltIn> all = BuiltInLists();
    return all;
}

// What one text, or one line, holds.
struct Holds {
    bool list[kLists] = {};
    bool kickForRestart = false;
    bool disconnectScreen = false;
};

bool Has(const Holds& h, PhraseList list) { return h.list[static_cast<std::size_t>(list)]; }

template <typename Char>
std::basic_string<Char> Widened(const char* phrase) {
    std::basic_string<Char> wide;
    for (const char* p = phrase; *p != '\0'; ++p)
        wide.push_back(static_cast<Char>(static_cast<unsigned char>(*p)));
    return wide;
}

// The lists found, and whether a restart phrase ends after a kick's reason
// marker (ends counted in bytes of the folded text).
template <typename Char>
Holds HoldsOf(std::basic_string_view<Char> text, bool lowered) {
    Holds h;
    const std::basic_string<Char> search = lowered ? std::basic_string<Char>(text) : FoldAsciiLower(text);
    const std::string folded = FoldText(text);
    std::size_t firstMarkerEnd = std::string::npos;
    std::size_t lastRestartEnd = 0;
    bool restart = false;
    const auto note = [&](PhraseList list, std::size_t end) {
        h.list[static_cast<std::size_t>(list)] = true;
        if (list == PhraseList::KickReason) firstMarkerEnd = std::min(firstMarkerEnd, end);
        if (list == PhraseList::ServerRestart) {
            restart = true;
            lastRestartEnd = std::max(lastRestartEnd, end);
        }
    };
    for (const BuiltIn& b : BuiltIns()) {
        const std::basic_string<Char> phrase = Widened<Char>(b.phrase);
        for (std::size_t at = search.find(phrase); at != std::basic_string<Char>::npos;
             at = search.find(phrase, at + 1))
            note(b.list, FoldText(text.substr(0, at + phrase.size())).size());
    }
    h.disconnectScreen = reference::ContainsAny(std::basic_string_view<Char>(search), reference::kDisconnectScreen);
    for (const BookPhrase& p : PhraseBook()) {
        for (std::size_t at = folded.find(p.folded); at != std::string::npos; at = folded.find(p.folded, at + 1)) {
            note(p.list, at + p.folded.size());
            if (p.list == PhraseList::Disconnect) h.disconnectScreen = true;
        }
    }
    h.kickForRestart = restart && firstMarkerEnd != std::string::npos && lastRestartEnd > firstMarkerEnd;
    return h;
}

// The catalogue's precedence and the phrase book's rules, as documented.
ReasonClass ClassOf(const Holds& h) {
    const bool disconnect = Has(h, PhraseList::Disconnect);
    const bool massKick = Has(h, PhraseList::MassKick);
    if (Has(h, PhraseList::PlatformRestriction)) return ReasonClass::Punishment;
    // A kick whose reason, after its marker, is a restart.
    if (h.kickForRestart) return ReasonClass::RestartConfirmed;
    // A kick of everyone is never the player's punishment; a reason marker is a personal kick.
    if (Has(h, PhraseList::ExplicitPunishment) || Has(h, PhraseList::KickReason)) return ReasonClass::Punishment;
    if (disconnect && !massKick && Has(h, PhraseList::PunishmentWord)) return ReasonClass::Punishment;
    if (Has(h, PhraseList::ServerRestart))
        return disconnect || massKick ? ReasonClass::RestartConfirmed : ReasonClass::RestartNotice;
    // A network drop is a connection error beside a disconnect phrase too.
    if (disconnect && !Has(h, PhraseList::NetworkDrop)) return ReasonClass::UnexplainedDisconnect;
    if (Has(h, PhraseList::ConnectionError) || Has(h, PhraseList::NetworkDrop)) return ReasonClass::ConnectionError;
    return ReasonClass::None;
}

struct BlockAnswer {
    ReasonClass reason;
    bool platformRestriction;
};

// Line by line: a punishment on any line wins, otherwise the largest class.
BlockAnswer ReferenceBlock(std::string_view block, bool lowered) {
    ReasonClass largest = ReasonClass::None;
    bool punishment = false;
    bool platform = false;
    for (;;) {
        const std::size_t lf = block.find('\n');
        const Holds h = HoldsOf(block.substr(0, lf), lowered);
        const ReasonClass line = ClassOf(h);
        punishment = punishment || line == ReasonClass::Punishment;
        largest = std::max(largest, line);
        platform = platform || Has(h, PhraseList::PlatformRestriction);
        if (lf == std::string_view::npos) break;
        block.remove_prefix(lf + 1);
    }
    return {punishment ? ReasonClass::Punishment : largest, platform};
}

LogBlockAction ActionOf(const BlockAnswer& answer) {
    if (answer.platformRestriction) return LogBlockAction::SuspendForPlatformLicence;
    switch (answer.reason) {
        case ReasonClass::UnexplainedDisconnect: return LogBlockAction::SuspendUnlessLoading;
        case ReasonClass::Punishment: return LogBlockAction::SuspendForPunishment;
        case ReasonClass::RestartConfirmed:
        case ReasonClass::ConnectionError: return LogBlockAction::RequestRecovery;
        default: return LogBlockAction::Nothing;
    }
}

void Check(bool same) {
    if (!same) std::abort();
}

template <typename Char>
void CompareText(std::basic_string_view<Char> text) {
    const Holds asWritten = HoldsOf(text, false);
    const TextReasons found = FindReasons(text);
    Check(found.reason == ClassOf(asWritten));
    Check(found.platformRestriction == Has(asWritten, PhraseList::PlatformRestriction));
    Check(found.disconnectScreen == asWritten.disconnectScreen);
    const Holds lowered = HoldsOf(text, true);
    Check(ClassifyReason(text) == ClassOf(lowered));
    Check(HasPlatformRestriction(text) == Has(lowered, PhraseList::PlatformRestriction));
}

void CompareBlock(const std::string& text) {
    const BlockAnswer asWritten = ReferenceBlock(text, false);
    const BlockReasons block = FindLogBlockReasons(text);
    Check(block.reason == asWritten.reason);
    Check(block.platformRestriction == asWritten.platformRestriction);
    Check(JudgeLogBlock(text).action == ActionOf(asWritten));
    Check(ClassifyLogText(text) == ReferenceBlock(text, true).reason);
}

const char* const kSeparators[] = {
    ": ", " ", "  ", "\n", "\r\n", "\t", ". ", "[txAdmin] ", "Disconnected by server: ", "Connection rejected by server: ",
    "\xC3\xA9", "\xEA", "\xC3", "\xE2\x80", "\xCC\x81", "\xE2\x80\x8B",
};

// A byte below 16 stands for a separator; from 16 to 31, with the next byte,
// for a built-in phrase; from 32 to 63, with the next byte, for a phrase of the
// book as written, in capitals from 48; any other byte for itself.
std::string Compose(const std::uint8_t* data, std::size_t size) {
    const std::vector<BookPhrase>& book = PhraseBook();
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        const std::size_t next = i + 1 < size ? data[i + 1] : 0;
        if (b < 16) {
            text += kSeparators[b % std::size(kSeparators)];
        } else if (b < 32) {
            text += BuiltIns()[(next + (b - 16) * 256u) % BuiltIns().size()].phrase;
            ++i;
        } else if (b < 64) {
            const std::wstring& written = book[(next + (b % 16) * 256u) % book.size()].written;
            std::string phrase = ToUtf8(written);
            if (b >= 48) std::transform(phrase.begin(), phrase.end(), phrase.begin(), [](char c) {
                    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
                });
            text += phrase;
            ++i;
        } else {
            text += static_cast<char>(b);
        }
    }
    return text;
}

std::string ReadShippedBook() {
    std::ifstream file(VRQ_PHRASEBOOK_TSV, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool loaded = AddPhraseFile(ReadShippedBook()) > 0;
    if (!loaded) std::abort();
    const std::string composed = Compose(data, size);
    for (const std::string& text : {std::string(reinterpret_cast<const char*>(data), size), composed}) {
        CompareText(std::string_view(text));
        CompareText(std::wstring_view(FromUtf8(text)));
        CompareBlock(text);
    }
    return 0;
}
