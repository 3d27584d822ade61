// Every phrase of the catalogue and of the phrase book found in one pass over a
// text, whatever the number of phrases: an Aho-Corasick automaton over the
// folded UTF-8 bytes of the phrases, built once when the phrases change. The
// text is folded as it is read (text_folding.h), never copied.
//
// Why this shape: a search per phrase costs the text's length once per
// phrase; the automaton costs one table step per byte of text, however many
// phrases it holds. ASCII text, which is nearly all of a FiveM log, takes that
// one step per byte (A to Z fold inside the byte classes); any other character
// is decoded, folded and its folded bytes stepped. The states nearest the start
// of the phrases, where the walk spends its time, are a full table; the deeper
// states of a large phrase book keep only their own edges and their failure
// link, so the table stays within 4 MiB for any phrase book.
//
// Exact phrases (the built-in catalogue) count only where the text holds
// exactly their bytes: no character in them may have been changed by folding,
// whose only exception is A to Z in text read as written, which the catalogue
// itself lowers. The walk keeps the position after the last changed
// character and checks an exact phrase's length against it.
//
// One pair of marks may also count in order: a phrase of the second found
// after a phrase of the first, on the same line (or in the same text), adds a
// third mark of its own.
//
// A matcher built for letters only (the crash rules) folds nothing but A to Z:
// every unit up to 255 is the byte of its value, any unit above is in no
// phrase, and its phrases are any bytes, white space and all.
//
// Each state that reports holds the phrases ending there and leads to the next
// along its chain of suffixes; when the phrases found are asked for, a chain
// already recorded whole is not walked again, so phrases nested in one another
// cost once per text, not once per unit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What finding phrases reports, one bit per kind of phrase.
using PhraseMarks = std::uint16_t;

struct MatcherPhrase {
    // FoldPhrase's form: not empty, no space at either end, no two spaces
    // together; for letters only, the bytes themselves (not empty, no A to Z).
    std::string folded;
    PhraseMarks marks;  // what finding it reports
    bool exact;         // found only as these very bytes (never for letters only)
};

// A phrase marked then, found after one marked first, also reports both.
struct MarksInOrder {
    PhraseMarks first = 0;
    PhraseMarks then = 0;
    PhraseMarks both = 0;
};

// What the walk folds: all that text_folding.h folds, or only A to Z.
enum class MatcherFolding { Full, LettersOnly };

// The letters A to Z of a text: as written (folded by the walk), or already
// lowered by the caller (then a capital is a changed character).
enum class TextLetters { AsWritten, Lowered };

// For the walk line by line: the rank of each combination of marks found on a line.
using MarksRanking = std::array<std::uint8_t, std::size_t{1} << 16>;

struct LinesFound {
    std::uint8_t highestRank;  // over the lines
    PhraseMarks marks;         // of every line together
};

class PhraseMatcher {
public:
    explicit PhraseMatcher(const std::vector<MatcherPhrase>& phrases, MarksInOrder inOrder = {},
                           MatcherFolding folding = MatcherFolding::Full);

    // The marks of every phrase found in the text as one piece (a line feed is
    // white space there).
    PhraseMarks MarksIn(std::string_view text, TextLetters letters) const;
    PhraseMarks MarksIn(std::wstring_view text, TextLetters letters) const;
    // Line by line, each line ending at a line feed: phrases never span lines.
    LinesFound MarksByLine(std::string_view text, TextLetters letters, const MarksRanking& ranking) const;
    // The indexes (into the phrases it was built from) of every phrase found, ascending.
    std::vector<std::size_t> PhrasesIn(std::string_view text, TextLetters letters) const;
    std::vector<std::size_t> PhrasesIn(std::wstring_view text, TextLetters letters) const;

    // The size of the transition table, in bytes.
    std::size_t TableBytes() const { return table_.size() * sizeof(std::uint32_t); }

private:
    struct Output {
        std::uint32_t phrase;
        std::uint32_t length;  // bytes
        PhraseMarks marks;
        bool exact;
    };
    static constexpr std::uint32_t kNoReport = UINT32_MAX;
    // What a state reports when the walk enters it.
    struct Report {
        std::uint32_t firstOutput = 0;  // the phrases ending at the state
        std::uint32_t outputCount = 0;
        std::uint32_t next = kNoReport;  // the next report along the chain of suffixes
        PhraseMarks allMarks = 0;        // of the whole chain, as where nothing was folded
    };
    struct DeepState {
        std::vector<std::pair<std::uint8_t, std::uint32_t>> edges;  // byte, target
        std::uint32_t failure;                                      // target
        bool endsWithSpace;
        std::uint32_t report;  // kNoReport: none
    };
    struct Walk;

    template <typename Unit>
    std::vector<std::size_t> IndexesFound(std::basic_string_view<Unit> text, TextLetters letters) const;
    template <typename Unit>
    void Run(std::basic_string_view<Unit> text, std::size_t at, TextLetters letters, bool byLine, Walk& walk) const;
    template <typename Unit>
    std::size_t SlowStep(std::basic_string_view<Unit> text, std::size_t at, TextLetters letters, bool byLine,
                         Walk& walk) const;
    void Advance(Walk& walk, unsigned char byte, std::ptrdiff_t position) const;
    void Enter(Walk& walk, std::uint32_t target, std::ptrdiff_t position) const;
    void Found(Walk& walk, std::uint32_t report, std::ptrdiff_t position) const;
    bool EndsWithSpace(const Walk& walk) const;
    void EndLine(Walk& walk) const;
    const std::uint32_t* Columns(TextLetters letters, bool byLine) const;

    // An edge: a dense state's row offset, flagged when the state reports; the
    // escape; or a deep state above the escape.
    std::vector<std::uint32_t> table_;  // dense rows of stride_ entries
    std::uint32_t stride_ = 0;
    std::uint32_t firstReportingRow_ = 0;  // rows of states that report follow the others, as their reports
    std::uint32_t deepRow_ = 0;            // all its entries escape
    std::uint32_t escape_ = 0;
    std::uint32_t spaceClass_ = 0;                // 0 when no phrase holds a space
    std::array<std::uint16_t, 256> byteClass_{};  // folded byte -> column
    // Column of each unit below 256 for the fast step, by letters and by line;
    // the last entry for units above.
    std::array<std::array<std::uint32_t, 257>, 4> unitColumn_{};
    std::vector<Report> reports_;  // those of dense rows from firstReportingRow_ on, then of deep states
    std::vector<DeepState> deep_;
    std::vector<Output> outputs_;
    bool lettersOnly_ = false;
    std::size_t phraseCount_ = 0;
    MarksInOrder inOrder_;
};
