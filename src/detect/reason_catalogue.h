// The phrase catalogue: what a text seen while monitoring FiveM says happened.
// Its built-in lists match exactly, on text whose letters A to Z are lowered;
// the player's phrase book (frases.tsv) adds phrases to the same lists, which
// match whatever the case and the accents. Every question is answered from one
// pass over the text for all phrases of both.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The values matter: a log block takes the largest one over its lines.
enum class ReasonClass : int {
    None = 0,
    RestartNotice = 1,
    RestartConfirmed = 2,
    ConnectionError = 3,
    Punishment = 4,
    UnexplainedDisconnect = 5,
};

// The catalogue's lists; the phrase book's class words name the same lists,
// and three more that only the phrase book fills.
enum class PhraseList : std::uint8_t {
    Disconnect,
    ExplicitPunishment,
    PunishmentWord,  // counts only beside a disconnect phrase
    PlatformRestriction,
    ServerRestart,
    ConnectionError,
    NetworkDrop,  // a connection error even beside a disconnect phrase
    MassKick,     // everyone kicked at once: never the player's punishment
    KickReason,   // a personal kick's reason marker: an explicit punishment, unless a restart phrase follows
};
// A new list goes last above and is counted here; the catalogue's marks and the
// phrase book's class words are checked against this count when compiled.
inline constexpr unsigned kPhraseListCount = static_cast<unsigned>(PhraseList::KickReason) + 1;

// The phrase book's rules beyond the catalogue's precedence, when one of them
// decided a text (without it the text would be of another class):
//  - NetworkDrop: a network-drop phrase makes a text a connection error,
//    beside a disconnect phrase too; a punishment and a restart outrank it.
//  - MassKick: in a text with a mass-kick phrase the punishment words do not
//    count (explicit punishments still do), and a restart phrase is a
//    confirmed restart, the mass kick being the disconnection.
//  - KickForRestart: a restart phrase after a kick's reason marker, on the
//    same line, is a confirmed restart; only the platform's restriction
//    outranks it.
enum class BookRule : std::uint8_t { None, NetworkDrop, MassKick, KickForRestart };

// A phrase of the player's phrase book.
struct BookPhrase {
    std::wstring written;  // as the file gives it, without space at either end
    std::string folded;    // FoldPhrase(written): what is matched
    PhraseList list;
};

// The phrase book in use beside the built-in lists; empty until one is put in use.
const std::vector<BookPhrase>& PhraseBook();
// Puts a phrase book in use (an empty one leaves the built-in lists alone) and
// builds the automaton of all phrases, once for all later questions.
void UsePhraseBook(std::vector<BookPhrase> phrases);

// On text already lowered (A to Z), as the catalogue has always been asked.
ReasonClass ClassifyReason(std::string_view lowerText);
ReasonClass ClassifyReason(std::wstring_view lowerText);
bool HasPlatformRestriction(std::string_view lowerText);
bool HasPlatformRestriction(std::wstring_view lowerText);
// Line by line: a punishment on any line wins, otherwise the largest class.
ReasonClass ClassifyLogText(std::string_view lowerBlock);

// What a detector's text shows, from one pass over the text as read (A to Z
// are folded on the way, nothing is copied).
struct TextReasons {
    ReasonClass reason;        // ClassifyReason's answer
    bool platformRestriction;  // HasPlatformRestriction's answer
    // "disconnected by server", "connection lost", "connection timed out", or a
    // disconnect phrase of the phrase book: the game's disconnect screen.
    bool disconnectScreen;
    BookRule rule;  // the phrase book's rule that decided the class, if one did
};
TextReasons FindReasons(std::string_view text);
TextReasons FindReasons(std::wstring_view text);

// A block of log lines as read: ClassifyLogText's answer and HasPlatformRestriction's.
struct BlockReasons {
    ReasonClass reason;
    bool platformRestriction;
};
BlockReasons FindLogBlockReasons(std::string_view block);

// Every phrase found in a text as read, built-in ones first, each list in its order.
struct PhraseFound {
    bool fromPhraseBook;
    std::wstring phrase;  // a built-in phrase, or the phrase book's phrase as written
    PhraseList list;
};
std::vector<PhraseFound> FindPhrases(std::string_view text);
