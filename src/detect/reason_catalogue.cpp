/*
 * Turns the phrases found in a text into a verdict. The built-in phrases and the player's phrase
 * book are built into one matcher, which answers a text with a set of bits, one per list plus two
 * special ones; everything else is decided from those bits, never from the text again. A text
 * judged as one piece pools the bits of all its lines, while a log block is ranked line by line
 * through a table computed beforehand, and the highest rank is turned back into a class. Replacing
 * the phrase book rebuilds the matcher, and both are swapped in together because phrase indexes
 * refer to the two of them.
 */
#include "detect/reason_catalogue.h"

#include <limits>
#include <tuple>

#include "detect/phrase_matcher.h"

namespace {

struct BuiltInPhrase {
    const char* phrase;
    PhraseList list;
};

// The built-in lists, in the order they have always been tested. All phrases
// are lower-case ASCII and match as exact substrings.
const BuiltInPhrase kBuiltIn[] = {
    {"disconnected by server", PhraseList::Disconnect},
    {"connection rejected", PhraseList::Disconnect},
    {"disconnected:", PhraseList::Disconnect},
    {"you are banned", PhraseList::ExplicitPunishment},
    {"you have been banned", PhraseList::ExplicitPunishment},
    {"you were banned", PhraseList::ExplicitPunishment},
    {"you are permanently banned", PhraseList::ExplicitPunishment},
    {"you have been kicked", PhraseList::ExplicitPunishment},
    {"you were kicked", PhraseList::ExplicitPunishment},
    {"you are kicked", PhraseList::ExplicitPunishment},
    {"voce foi banido", PhraseList::ExplicitPunishment},
    {"voce foi expulso", PhraseList::ExplicitPunishment},
    {"not whitelisted", PhraseList::ExplicitPunishment},
    {"not on the whitelist", PhraseList::ExplicitPunishment},
    {"afk kick", PhraseList::ExplicitPunishment},
    {"banned", PhraseList::PunishmentWord},
    {"banido", PhraseList::PunishmentWord},
    {"kicked", PhraseList::PunishmentWord},
    {"expulso", PhraseList::PunishmentWord},
    {"whitelist", PhraseList::PunishmentWord},
    {"platform license agreement", PhraseList::PlatformRestriction},
    {"servidor reiniciando", PhraseList::ServerRestart},
    {"server restarting", PhraseList::ServerRestart},
    {"server is restarting", PhraseList::ServerRestart},
    {"scheduled restart", PhraseList::ServerRestart},
    {"servidor reiniciar", PhraseList::ServerRestart},
    {"servidor vai reiniciar", PhraseList::ServerRestart},
    {"server will restart", PhraseList::ServerRestart},
    {"restart scheduled", PhraseList::ServerRestart},
    {"servidor esta agendado", PhraseList::ServerRestart},
    {"reinicio do servidor", PhraseList::ServerRestart},
    {"connection timed out", PhraseList::ConnectionError},
    {"connection lost", PhraseList::ConnectionError},
    {"ocorreu um erro inesperado", PhraseList::ConnectionError},
};
// The boundary between the two sources in the matcher's indexes: below it lies kBuiltIn, from it
// on the phrase book.
constexpr std::size_t kBuiltInCount = std::size(kBuiltIn);

// The list's value is its bit number: ServerRestart is 4, so its mark is 1 << 4 = 16.
constexpr PhraseMarks Mark(PhraseList list) { return static_cast<PhraseMarks>(1u << static_cast<unsigned>(list)); }
// What the OCR reader takes for the game's disconnect screen.
constexpr PhraseMarks kDisconnectScreen = 1u << 9;
// A restart phrase found after a kick's reason marker.
constexpr PhraseMarks kKickForRestart = 1u << 10;
// Each list marks a bit of its own; the two marks of the catalogue's own stand
// above them all, apart, and every mark fits PhraseMarks (a line's ranking is
// indexed by the marks).
constexpr unsigned kListMarks = (1u << kPhraseListCount) - 1;
// With nine lists kListMarks is 0x1FF, bits 0 to 8. A tenth list would take bit 9 and stop the
// build here until the two marks above are moved up.
static_assert(kPhraseListCount <= 16 && (kListMarks & kDisconnectScreen) == 0 && (kListMarks & kKickForRestart) == 0,
              "a list's mark collides with the disconnect screen's or the kick-for-restart's");
static_assert(kDisconnectScreen != kKickForRestart, "the catalogue's own marks need a bit each");
static_assert((kListMarks | kDisconnectScreen | kKickForRestart) <= std::numeric_limits<PhraseMarks>::max(),
              "a mark does not fit PhraseMarks");
static_assert(std::tuple_size_v<MarksRanking> == std::size_t{1} << (8 * sizeof(PhraseMarks)),
              "the ranking must hold every combination of marks");
// The order matters: the restart phrase must come after the reason marker. The other way round
// only the two lists' own marks are set, and the text stays a punishment.
constexpr MarksInOrder kRestartAfterKickReason{Mark(PhraseList::KickReason), Mark(PhraseList::ServerRestart),
                                               kKickForRestart};

// The list alone cannot tell this, since "connection lost" is a connection error and "connection
// rejected" a disconnect that does not count. The spellings must stay equal to those in kBuiltIn,
// or the mark is silently lost.
bool ShowsDisconnectScreen(std::string_view builtIn) {
    return builtIn == "disconnected by server" || builtIn == "connection lost" || builtIn == "connection timed out";
}

bool Has(PhraseMarks marks, PhraseList list) { return (marks & Mark(list)) != 0; }

// The catalogue's algorithm over the lists found in one text.
ReasonClass ClassOf(PhraseMarks marks) {
    const bool disconnect = Has(marks, PhraseList::Disconnect);
    const bool massKick = Has(marks, PhraseList::MassKick);
    // The tests run from strongest to weakest and the first that holds decides, so their order is
    // the precedence.
    if (Has(marks, PhraseList::PlatformRestriction)) return ReasonClass::Punishment;
    // Must come before the punishment test: the KickReason mark is set here too and would make it
    // a punishment.
    if (marks & kKickForRestart) return ReasonClass::RestartConfirmed;
    // A bare punishment word needs a disconnect phrase beside it: "banned" alone gives None,
    // "disconnected: banned" gives Punishment, and a mass-kick phrase in the same text cancels the
    // word again.
    const bool punishment = Has(marks, PhraseList::ExplicitPunishment) || Has(marks, PhraseList::KickReason) ||
                            (disconnect && !massKick && Has(marks, PhraseList::PunishmentWord));
    if (punishment) return ReasonClass::Punishment;
    // "server restarting" alone is a notice; with "disconnected:" or a mass-kick phrase it is
    // confirmed.
    if (Has(marks, PhraseList::ServerRestart))
        return disconnect || massKick ? ReasonClass::RestartConfirmed : ReasonClass::RestartNotice;
    // Only NetworkDrop turns a disconnect into a connection error. "disconnected: connection timed
    // out" carries Disconnect and ConnectionError and still ends here as unexplained.
    if (disconnect && !Has(marks, PhraseList::NetworkDrop)) return ReasonClass::UnexplainedDisconnect;
    if (Has(marks, PhraseList::ConnectionError) || Has(marks, PhraseList::NetworkDrop))
        return ReasonClass::ConnectionError;
    // Also reached by a mass-kick phrase or a punishment word with nothing beside it.
    return ReasonClass::None;
}

// The phrase book's rule without which the text would be of another class.
BookRule RuleOf(PhraseMarks marks) {
    const ReasonClass reason = ClassOf(marks);
    // Classifies again with the rule's mark taken away; the rule decided if the class changes.
    // MassKick with ServerRestart is RestartConfirmed, without MassKick only RestartNotice, so
    // MassKick decided.
    const auto decides = [&](PhraseMarks rule) { return (marks & rule) && ClassOf(marks & ~rule) != reason; };
    if (decides(kKickForRestart)) return BookRule::KickForRestart;
    // More than one rule can pass the test, and the first asked is reported. Disconnect,
    // PunishmentWord, MassKick and NetworkDrop together give ConnectionError; removing either
    // MassKick or NetworkDrop changes that, and MassKick is named.
    if (decides(Mark(PhraseList::MassKick))) return BookRule::MassKick;
    if (decides(Mark(PhraseList::NetworkDrop))) return BookRule::NetworkDrop;
    return BookRule::None;
}

// Lines combine by the largest class, except that a punishment beats them all.
constexpr std::uint8_t kPunishmentRank = 6;

// A line's rank; the switch names every class, so that a new one is placed.
constexpr std::uint8_t RankOf(ReasonClass reason) {
    // Punishment cannot keep its own value 4, which would lose to UnexplainedDisconnect at 5; it
    // takes 6 instead.
    switch (reason) {
        case ReasonClass::None:
        case ReasonClass::RestartNotice:
        case ReasonClass::RestartConfirmed:
        case ReasonClass::ConnectionError:
        case ReasonClass::UnexplainedDisconnect: return static_cast<std::uint8_t>(reason);
        case ReasonClass::Punishment: return kPunishmentRank;
    }
    return 0;
}

// The inverse of RankOf, meant only for ranks that came from it.
constexpr ReasonClass ClassOfRank(std::uint8_t rank) {
    return rank == kPunishmentRank ? ReasonClass::Punishment : static_cast<ReasonClass>(rank);
}

// The precedence of lines in a block, lowest first; each rank names its class back.
constexpr ReasonClass kLinePrecedence[] = {ReasonClass::None,
                                           ReasonClass::RestartNotice,
                                           ReasonClass::RestartConfirmed,
                                           ReasonClass::ConnectionError,
                                           ReasonClass::UnexplainedDisconnect,
                                           ReasonClass::Punishment};
constexpr bool RanksFollowThePrecedence() {
    for (std::size_t i = 0; i < std::size(kLinePrecedence); ++i) {
        if (ClassOfRank(RankOf(kLinePrecedence[i])) != kLinePrecedence[i]) return false;
        // Strictly rising, so no two classes share a rank and the highest rank over the lines
        // names one class.
        if (i > 0 && RankOf(kLinePrecedence[i - 1]) >= RankOf(kLinePrecedence[i])) return false;
    }
    return RankOf(ReasonClass::None) == 0;  // the ranking starts zeroed: no marks rank as None
}
static_assert(RanksFollowThePrecedence(), "a class's rank is out of the lines' precedence");

// Fills an entry for each of the 65536 values of PhraseMarks, even combinations no text produces,
// so any marks can index it directly.
MarksRanking RankingOfLines() {
    MarksRanking ranking{};
    for (std::size_t marks = 0; marks < ranking.size(); ++marks)
        ranking[marks] = RankOf(ClassOf(static_cast<PhraseMarks>(marks)));
    return ranking;
}

const MarksRanking kLineRanking = RankingOfLines();

// The order is a contract with FindPhrases, which turns a matcher index back into its phrase:
// built-in ones first, then the book in its own order.
std::vector<MatcherPhrase> AllPhrases(const std::vector<BookPhrase>& book) {
    std::vector<MatcherPhrase> phrases;
    phrases.reserve(kBuiltInCount + book.size());
    for (const BuiltInPhrase& p : kBuiltIn)
        phrases.push_back(MatcherPhrase{
            p.phrase,
            static_cast<PhraseMarks>(Mark(p.list) | (ShowsDisconnectScreen(p.phrase) ? kDisconnectScreen : 0)), true});
    // Unlike the built-in ones, every Disconnect phrase of the book counts as the disconnect
    // screen, and matching is not exact, so case and accents do not matter.
    for (const BookPhrase& p : book)
        phrases.push_back(MatcherPhrase{
            p.folded,
            static_cast<PhraseMarks>(Mark(p.list) | (p.list == PhraseList::Disconnect ? kDisconnectScreen : 0)),
            false});
    return phrases;
}

// The phrase book in use and the automaton of all phrases, replaced together.
struct Catalogue {
    std::vector<BookPhrase> book;
    PhraseMatcher matcher;
};

// Built on first use with an empty book, so questions work before UsePhraseBook is ever called.
Catalogue& Current() {
    static Catalogue current{{}, PhraseMatcher(AllPhrases({}), kRestartAfterKickReason)};
    return current;
}

const PhraseMatcher& Matcher() { return Current().matcher; }

// Judges the text as one piece: a disconnect phrase on one line and a punishment word on another
// count together.
template <typename Char>
TextReasons Reasons(std::basic_string_view<Char> text) {
    const PhraseMarks marks = Matcher().MarksIn(text, TextLetters::AsWritten);
    return {ClassOf(marks), Has(marks, PhraseList::PlatformRestriction), (marks & kDisconnectScreen) != 0,
            RuleOf(marks)};
}

}  // namespace

// Refers to the book in use, not a copy; UsePhraseBook replaces its contents, so references to its
// entries do not outlast that call.
const std::vector<BookPhrase>& PhraseBook() { return Current().book; }

void UsePhraseBook(std::vector<BookPhrase> phrases) {
    // Built before the phrases are moved away, and before anything in use is touched: if building
    // throws, the old catalogue stays whole.
    PhraseMatcher matcher(AllPhrases(phrases), kRestartAfterKickReason);
    Current() = Catalogue{std::move(phrases), std::move(matcher)};
}

// The caller must have lowered A to Z: a capital left in the text counts as a changed character,
// and a built-in phrase containing it is not found.
ReasonClass ClassifyReason(std::string_view lowerText) {
    return ClassOf(Matcher().MarksIn(lowerText, TextLetters::Lowered));
}

ReasonClass ClassifyReason(std::wstring_view lowerText) {
    return ClassOf(Matcher().MarksIn(lowerText, TextLetters::Lowered));
}

// Asks for the mark itself, because the class would only say Punishment, as for any ban.
bool HasPlatformRestriction(std::string_view lowerText) {
    return Has(Matcher().MarksIn(lowerText, TextLetters::Lowered), PhraseList::PlatformRestriction);
}

bool HasPlatformRestriction(std::wstring_view lowerText) {
    return Has(Matcher().MarksIn(lowerText, TextLetters::Lowered), PhraseList::PlatformRestriction);
}

// Marks of different lines never combine. "disconnected:" on one line and "banned" on the next
// rank 5 and 0, giving UnexplainedDisconnect, where ClassifyReason on the same text gives
// Punishment.
ReasonClass ClassifyLogText(std::string_view lowerBlock) {
    return ClassOfRank(Matcher().MarksByLine(lowerBlock, TextLetters::Lowered, kLineRanking).highestRank);
}

TextReasons FindReasons(std::string_view text) { return Reasons(text); }
TextReasons FindReasons(std::wstring_view text) { return Reasons(text); }

BlockReasons FindLogBlockReasons(std::string_view block) {
    const LinesFound found = Matcher().MarksByLine(block, TextLetters::AsWritten, kLineRanking);
    // The class comes from the best single line, the restriction from the marks of all lines
    // together; one mark needs no partner, so pooling cannot invent it.
    return {ClassOfRank(found.highestRank), Has(found.marks, PhraseList::PlatformRestriction)};
}

std::vector<PhraseFound> FindPhrases(std::string_view text) {
    const Catalogue& catalogue = Current();
    std::vector<PhraseFound> found;
    // Phrases inside one another are each reported: "you are banned" also yields "banned".
    for (const std::size_t i : catalogue.matcher.PhrasesIn(text, TextLetters::AsWritten)) {
        if (i < kBuiltInCount) {
            const std::string_view phrase = kBuiltIn[i].phrase;
            // Widening byte by byte is right only because the built-in phrases are ASCII.
            found.push_back({false, std::wstring(phrase.begin(), phrase.end()), kBuiltIn[i].list});
        } else {
            const BookPhrase& p = catalogue.book[i - kBuiltInCount];
            found.push_back({true, p.written, p.list});
        }
    }
    return found;
}
