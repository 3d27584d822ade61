#include "detect/phrase_matcher.h"

#include <algorithm>
#include <type_traits>

#include "detect/text_folding.h"

namespace {

// The full table of the states nearest the start of the phrases stays within this.
constexpr std::size_t kDenseTableBudget = std::size_t{4} << 20;
// An edge whose target needs the careful step: a state that reports, a deep
// state, or the escape of a unit the fast step does not take.
constexpr std::uint32_t kSpecial = 0x80000000u;

struct TrieNode {
    std::vector<std::pair<unsigned char, std::uint32_t>> children;
    std::uint32_t failure = 0;
    std::uint32_t depth = 0;
    bool endsWithSpace = false;
    std::vector<std::uint32_t> outputs;  // phrases ending here
    std::uint32_t nextReporting = 0;     // the nearest state of the failure chain with outputs; 0: none
    bool reports = false;                // it or a state of its failure chain has outputs
};

std::uint32_t ChildOf(const TrieNode& node, unsigned char byte) {
    for (const auto& [b, child] : node.children)
        if (b == byte) return child;
    return 0;  // the root is nobody's child
}

template <typename Unit>
std::uint32_t UnitValue(Unit unit) {
    return static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Unit>>(unit));
}

}  // namespace

struct PhraseMatcher::Walk {
    std::uint32_t state = 0;        // a dense row; deepRow_ while in a deep state
    std::uint32_t deep = 0;         // the deep state while state is deepRow_
    std::ptrdiff_t delta = 0;       // the folded position of unit i is i + delta
    std::ptrdiff_t lineStart = 0;   // folded position where the line began
    std::ptrdiff_t cleanSince = 0;  // folded position after the last character folding changed
    PhraseMarks marks = 0;          // of the line, or of the whole text
    const MarksRanking* ranking = nullptr;
    LinesFound lines{0, 0};
    std::vector<bool>* found = nullptr;  // the phrases found, when they are asked for
    std::vector<bool>* done = nullptr;   // with found: the reports recorded whole, with their chains
};

PhraseMatcher::PhraseMatcher(const std::vector<MatcherPhrase>& phrases, MarksInOrder inOrder, MatcherFolding folding)
    : lettersOnly_(folding == MatcherFolding::LettersOnly), phraseCount_(phrases.size()), inOrder_(inOrder) {
    // The trie of the folded phrases.
    std::vector<TrieNode> nodes(1);
    for (std::uint32_t p = 0; p < phrases.size(); ++p) {
        std::uint32_t node = 0;
        for (const char c : phrases[p].folded) {
            const unsigned char byte = static_cast<unsigned char>(c);
            std::uint32_t child = ChildOf(nodes[node], byte);
            if (child == 0) {
                child = static_cast<std::uint32_t>(nodes.size());
                TrieNode next;
                next.depth = nodes[node].depth + 1;
                next.endsWithSpace = byte == ' ';
                nodes[node].children.emplace_back(byte, child);
                nodes.push_back(std::move(next));
            }
            node = child;
        }
        if (node != 0) nodes[node].outputs.push_back(p);
    }

    // Failure links and the nearest state with outputs along each chain, breadth first.
    std::vector<std::uint32_t> order{0};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::uint32_t u = order[i];
        for (const auto& [byte, v] : nodes[u].children) {
            std::uint32_t failure = 0;
            if (u != 0) {
                std::uint32_t f = nodes[u].failure;
                while (f != 0 && ChildOf(nodes[f], byte) == 0)
                    f = nodes[f].failure;
                failure = ChildOf(nodes[f], byte);
            }
            nodes[v].failure = failure;
            nodes[v].nextReporting = nodes[failure].outputs.empty() ? nodes[failure].nextReporting : failure;
            nodes[v].reports = !nodes[v].outputs.empty() || nodes[v].nextReporting != 0;
            order.push_back(v);
        }
    }

    // Byte classes.
    std::uint32_t classes = 1;
    for (const MatcherPhrase& phrase : phrases)
        for (const char c : phrase.folded) {
            std::uint16_t& column = byteClass_[static_cast<unsigned char>(c)];
            if (column == 0) column = static_cast<std::uint16_t>(classes++);
        }
    // Columns of a row: 0 for bytes in no phrase, one per byte that phrases
    // hold, then two that always escape to the careful step.
    const std::uint32_t slowColumn = classes;
    const std::uint32_t lineEndColumn = classes + 1;
    stride_ = classes + 2;
    spaceClass_ = byteClass_[' '];

    // The states nearest the start get full rows, as deep as the budget allows.
    std::vector<std::size_t> atDepth;
    for (const TrieNode& node : nodes) {
        if (node.depth >= atDepth.size()) atDepth.resize(node.depth + 1);
        ++atDepth[node.depth];
    }
    const std::size_t rowBytes = std::size_t{stride_} * sizeof(std::uint32_t);
    std::uint32_t denseDepth = static_cast<std::uint32_t>(atDepth.size());
    std::size_t rows = 1;  // the walk's row for deep states
    for (std::uint32_t d = 0; d < atDepth.size(); ++d) {
        if (d >= 2 && (rows + atDepth[d]) * rowBytes > kDenseTableBudget) {
            denseDepth = d;
            break;
        }
        rows += atDepth[d];
    }

    // Numbering: dense states that report nothing, then those that report, then
    // the walk's row for deep states; deep states apart.
    constexpr std::uint32_t kNone = UINT32_MAX;
    std::vector<std::uint32_t> denseIndex(nodes.size(), kNone);
    std::vector<std::uint32_t> deepIndex(nodes.size(), kNone);
    std::uint32_t denseCount = 0;
    std::uint32_t firstReporting = 0;
    for (const bool reporting : {false, true}) {
        for (const std::uint32_t u : order)
            if (nodes[u].depth < denseDepth && nodes[u].reports == reporting) denseIndex[u] = denseCount++;
        if (!reporting) firstReporting = denseCount;
    }
    std::uint32_t deepCount = 0;
    for (const std::uint32_t u : order)
        if (nodes[u].depth >= denseDepth) deepIndex[u] = deepCount++;
    // Reports: those of the dense rows that report, in row order, then those of deep states.
    std::vector<std::uint32_t> reportIndex(nodes.size(), kNoReport);
    std::uint32_t reportCount = denseCount - firstReporting;
    for (const std::uint32_t u : order) {
        if (!nodes[u].reports) continue;
        reportIndex[u] = denseIndex[u] != kNone ? denseIndex[u] - firstReporting : reportCount++;
    }
    firstReportingRow_ = firstReporting;
    deepRow_ = denseCount * stride_;
    escape_ = kSpecial | (denseCount + 1) * stride_;
    // What an edge into node u holds.
    const auto target = [&](std::uint32_t u) {
        if (denseIndex[u] == kNone) return escape_ + 1 + deepIndex[u];
        return denseIndex[u] * stride_ | (denseIndex[u] >= firstReporting ? kSpecial : 0);
    };

    // Each report holds its own outputs and leads to the next along the chain,
    // whose reports come before it breadth first.
    reports_.resize(reportCount);
    for (const std::uint32_t u : order) {
        if (!nodes[u].reports) continue;
        Report& report = reports_[reportIndex[u]];
        report.firstOutput = static_cast<std::uint32_t>(outputs_.size());
        report.outputCount = static_cast<std::uint32_t>(nodes[u].outputs.size());
        for (const std::uint32_t p : nodes[u].outputs) {
            const MatcherPhrase& phrase = phrases[p];
            outputs_.push_back(Output{p, static_cast<std::uint32_t>(phrase.folded.size()), phrase.marks, phrase.exact});
            report.allMarks |= phrase.marks;
        }
        if (nodes[u].nextReporting != 0) {
            report.next = reportIndex[nodes[u].nextReporting];
            report.allMarks |= reports_[report.next].allMarks;
        }
    }

    // Dense rows, breadth first: a missing edge is the failure state's edge.
    table_.assign(std::size_t{denseCount + 1} * stride_, escape_);
    for (const std::uint32_t u : order) {
        if (denseIndex[u] == kNone) continue;
        std::uint32_t* row = &table_[std::size_t{denseIndex[u]} * stride_];
        row[0] = 0;
        for (std::uint32_t byte = 0; byte < 256; ++byte) {
            const std::uint32_t column = byteClass_[byte];
            if (column == 0) continue;
            const std::uint32_t child = ChildOf(nodes[u], static_cast<unsigned char>(byte));
            if (child != 0) {
                row[column] = target(child);
            } else {
                row[column] = u == 0 ? 0 : table_[std::size_t{denseIndex[nodes[u].failure]} * stride_ + column];
            }
        }
        row[slowColumn] = row[lineEndColumn] = escape_;
    }
    // A second space after a space is left to the careful step, which collapses it.
    if (spaceClass_ != 0 && !lettersOnly_)
        for (const std::uint32_t u : order)
            if (denseIndex[u] != kNone && nodes[u].endsWithSpace)
                table_[std::size_t{denseIndex[u]} * stride_ + spaceClass_] = escape_;

    // Deep states keep their own edges and their failure link.
    deep_.resize(deepCount);
    for (const std::uint32_t u : order) {
        if (deepIndex[u] == kNone) continue;
        DeepState& state = deep_[deepIndex[u]];
        for (const auto& [byte, child] : nodes[u].children)
            state.edges.emplace_back(byte, target(child));
        state.failure = target(nodes[u].failure);
        state.endsWithSpace = nodes[u].endsWithSpace;
        state.report = reportIndex[u];
    }

    // The fast step's column of every unit below 256, and of those above in the last entry.
    for (int variant = 0; variant < 4; ++variant) {
        const bool lowered = variant >= 2;
        const bool byLine = variant % 2 == 1;
        for (std::uint32_t unit = 0; unit <= 256; ++unit) {
            const bool capital = unit >= 'A' && unit <= 'Z';
            std::uint32_t column = unit < 256 ? byteClass_[unit] : slowColumn;
            if (lettersOnly_) {
                // Every unit is the byte of its value, A to Z lowered as the walk reads
                // them; one above 255 is in no phrase.
                if (capital && !lowered) column = byteClass_[unit + ('a' - 'A')];
                if (unit == 256) column = 0;
                // Line by line, a CR may end a line with the LF after it.
                if (byLine && unit == '\r') column = slowColumn;
                if (byLine && unit == '\n') column = lineEndColumn;
            } else {
                if (unit >= 0x80 || unit == '\t' || unit == '\r' || unit == '\v' || unit == '\f') column = slowColumn;
                if (unit == '\n') column = byLine ? lineEndColumn : slowColumn;
                if (capital) column = lowered ? slowColumn : byteClass_[unit + ('a' - 'A')];
            }
            unitColumn_[variant][unit] = column;
        }
    }
}

template <typename Unit>
void PhraseMatcher::Run(std::basic_string_view<Unit> text, std::size_t at, TextLetters letters, bool byLine,
                        Walk& walk) const {
    const std::uint32_t* const table = table_.data();
    const std::uint32_t* const column = Columns(letters, byLine);
    const std::size_t size = text.size();
    std::uint32_t state = walk.state;
    while (at < size) {
        const std::uint32_t unit = UnitValue(text[at]);
        const std::uint32_t next = table[state + column[unit < 256 ? unit : 256]];
        if ((next & kSpecial) == 0) {
            state = next;
            ++at;
            continue;
        }
        if (next < escape_) {
            // Into a dense state that reports: the careful step would take the same edge.
            state = next & ~kSpecial;
            const std::uint32_t report = state / stride_ - firstReportingRow_;
            if (walk.done == nullptr || !(*walk.done)[report]) {
                walk.state = state;
                Found(walk, report, static_cast<std::ptrdiff_t>(at) + walk.delta);
            }
            ++at;
            continue;
        }
        walk.state = state;
        at += SlowStep(text, at, letters, byLine, walk);
        state = walk.state;
    }
    walk.state = state;
}

template <typename Unit>
std::size_t PhraseMatcher::SlowStep(std::basic_string_view<Unit> text, std::size_t at, TextLetters letters, bool byLine,
                                    Walk& walk) const {
    const std::uint32_t unit = UnitValue(text[at]);
    const std::ptrdiff_t position = static_cast<std::ptrdiff_t>(at) + walk.delta;
    // A line feed ends the line; so does a CR right before one, which as a
    // space at the end of a line could complete no phrase.
    const bool crLf = unit == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
    if (byLine && (unit == '\n' || crLf)) {
        const std::size_t units = crLf ? 2 : 1;
        EndLine(walk);
        walk.delta -= static_cast<std::ptrdiff_t>(units);
        walk.lineStart = walk.cleanSince = position;
        return units;
    }
    if (lettersOnly_) {
        if (unit > 0xFF) {
            walk.state = 0;  // in no phrase
            return 1;
        }
        const bool folds = unit >= 'A' && unit <= 'Z' && letters == TextLetters::AsWritten;
        Advance(walk, static_cast<unsigned char>(folds ? unit + ('a' - 'A') : unit), position);
        return 1;
    }
    if (unit == ' ') {
        if (EndsWithSpace(walk)) {
            walk.cleanSince = position;  // one space stands for the whole run
            walk.delta -= 1;
        } else {
            Advance(walk, ' ', position);
        }
        return 1;
    }
    // Printable ASCII folds to itself, or A to Z to a to z in text read as written.
    const bool capital = unit >= 'A' && unit <= 'Z';
    if (unit > ' ' && unit < 0x80 && !(capital && letters == TextLetters::Lowered)) {
        Advance(walk, static_cast<unsigned char>(capital ? unit + ('a' - 'A') : unit), position);
        return 1;
    }
    const TextCharacter c = ReadCharacter(text, at);
    if (c.broken) {
        walk.state = 0;  // nothing matches across it
        walk.cleanSince = position;
        walk.delta -= static_cast<std::ptrdiff_t>(c.units);
        return c.units;
    }
    char folded[8];
    std::size_t length = FoldCharacter(c.codePoint, folded);
    // What is left changes in folding: capitals of lowered text, other white
    // space, control characters that stay as they are aside, anything beyond ASCII.
    const bool changed = !(length == 1 && static_cast<unsigned char>(folded[0]) == unit);
    if (length == 1 && folded[0] == ' ' && EndsWithSpace(walk)) length = 0;  // one space stands for the run
    if (changed) walk.cleanSince = position + static_cast<std::ptrdiff_t>(length);
    for (std::size_t i = 0; i < length; ++i)
        Advance(walk, static_cast<unsigned char>(folded[i]), position + static_cast<std::ptrdiff_t>(i));
    walk.delta += static_cast<std::ptrdiff_t>(length) - static_cast<std::ptrdiff_t>(c.units);
    return c.units;
}

void PhraseMatcher::Advance(Walk& walk, unsigned char byte, std::ptrdiff_t position) const {
    const std::uint32_t column = byteClass_[byte];
    if (walk.state != deepRow_) return Enter(walk, table_[walk.state + column], position);
    std::uint32_t d = walk.deep;
    for (;;) {
        const DeepState& state = deep_[d];
        for (const auto& [b, edge] : state.edges)
            if (b == byte) return Enter(walk, edge, position);
        if (state.failure < escape_) return Enter(walk, table_[(state.failure & ~kSpecial) + column], position);
        d = state.failure - escape_ - 1;
    }
}

void PhraseMatcher::Enter(Walk& walk, std::uint32_t edge, std::ptrdiff_t position) const {
    if (edge > escape_) {
        walk.state = deepRow_;
        walk.deep = edge - escape_ - 1;
        const std::uint32_t report = deep_[walk.deep].report;
        if (report != kNoReport) Found(walk, report, position);
        return;
    }
    walk.state = edge & ~kSpecial;
    if (edge & kSpecial) Found(walk, walk.state / stride_ - firstReportingRow_, position);
}

void PhraseMatcher::Found(Walk& walk, std::uint32_t report, std::ptrdiff_t position) const {
    PhraseMarks marks = 0;
    if (walk.found == nullptr && walk.cleanSince == walk.lineStart) {
        marks = reports_[report].allMarks;
    } else {
        // An exact phrase must lie wholly after the last character that folding changed.
        const std::ptrdiff_t room = position + 1 - walk.cleanSince;
        // Along the chain; a report recorded whole with its chain is not walked
        // again, so that phrases inside phrases cost once, not once per unit.
        std::uint32_t lastIncomplete = kNoReport;
        std::uint32_t r = report;
        for (; r != kNoReport && !(walk.done != nullptr && (*walk.done)[r]); r = reports_[r].next) {
            const Report& current = reports_[r];
            for (std::uint32_t i = 0; i < current.outputCount; ++i) {
                const Output& output = outputs_[current.firstOutput + i];
                if (output.exact && static_cast<std::ptrdiff_t>(output.length) > room) {
                    lastIncomplete = r;
                    continue;
                }
                marks |= output.marks;
                if (walk.found != nullptr) (*walk.found)[output.phrase] = true;
            }
        }
        if (walk.done != nullptr) {
            // Every report past the last one that left an exact phrase out is recorded whole now.
            const std::uint32_t stop = r;
            for (r = lastIncomplete == kNoReport ? report : reports_[lastIncomplete].next; r != stop;
                 r = reports_[r].next)
                (*walk.done)[r] = true;
        }
    }
    if ((walk.marks & inOrder_.first) && (marks & inOrder_.then)) marks |= inOrder_.both;
    walk.marks |= marks;
}

bool PhraseMatcher::EndsWithSpace(const Walk& walk) const {
    if (walk.state == deepRow_) return deep_[walk.deep].endsWithSpace;
    return spaceClass_ != 0 && table_[walk.state + spaceClass_] == escape_;
}

const std::uint32_t* PhraseMatcher::Columns(TextLetters letters, bool byLine) const {
    return unitColumn_[(letters == TextLetters::Lowered ? 2 : 0) + (byLine ? 1 : 0)].data();
}

void PhraseMatcher::EndLine(Walk& walk) const {
    walk.lines.highestRank = std::max(walk.lines.highestRank, (*walk.ranking)[walk.marks]);
    walk.lines.marks |= walk.marks;
    walk.marks = 0;
    walk.state = 0;
}

PhraseMarks PhraseMatcher::MarksIn(std::string_view text, TextLetters letters) const {
    Walk walk;
    Run(text, 0, letters, false, walk);
    return walk.marks;
}

PhraseMarks PhraseMatcher::MarksIn(std::wstring_view text, TextLetters letters) const {
    Walk walk;
    Run(text, 0, letters, false, walk);
    return walk.marks;
}

// Four walks at once, each over a quarter of the lines: a single walk waits on
// every table step, four keep the processor busy. Lines never span walks.
LinesFound PhraseMatcher::MarksByLine(std::string_view text, TextLetters letters, const MarksRanking& ranking) const {
    constexpr std::size_t kLanes = 4;
    struct Lane {
        std::string_view part;
        Walk walk;
    };
    std::array<Lane, kLanes> lanes;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < kLanes; ++i) {
        std::size_t end = text.size();
        if (i + 1 < kLanes) {
            const std::size_t lineFeed = text.find('\n', std::max(begin, text.size() * (i + 1) / kLanes));
            if (lineFeed != std::string_view::npos) end = lineFeed + 1;
        }
        lanes[i].part = text.substr(begin, end - begin);
        lanes[i].walk.ranking = &ranking;
        begin = end;
    }
    const auto start = [&](std::size_t i) { return reinterpret_cast<const unsigned char*>(lanes[i].part.data()); };
    const auto finish = [&](std::size_t i) { return start(i) + lanes[i].part.size(); };
    // The units ahead of each lane and its state, apart from the walks so that
    // they stay in registers.
    const unsigned char* at0 = start(0);
    const unsigned char* at1 = start(1);
    const unsigned char* at2 = start(2);
    const unsigned char* at3 = start(3);
    std::uint32_t state0 = 0;
    std::uint32_t state1 = 0;
    std::uint32_t state2 = 0;
    std::uint32_t state3 = 0;
    const std::uint32_t* const table = table_.data();
    const std::uint32_t* const column = Columns(letters, true);
    // One lane's step; true when it took the careful step, which may take several units.
    const auto step = [&](std::size_t i, const unsigned char*& at, std::uint32_t& state) {
        const std::uint32_t next = table[state + column[*at]];
        if ((next & kSpecial) == 0) {
            state = next;
            ++at;
            return false;
        }
        Walk& walk = lanes[i].walk;
        walk.state = state;
        at += SlowStep(lanes[i].part, static_cast<std::size_t>(at - start(i)), letters, true, walk);
        state = walk.state;
        return true;
    };
    for (;;) {
        const std::size_t steps =
            std::min({static_cast<std::size_t>(finish(0) - at0), static_cast<std::size_t>(finish(1) - at1),
                      static_cast<std::size_t>(finish(2) - at2), static_cast<std::size_t>(finish(3) - at3)});
        if (steps == 0) break;
        // Every lane steps in every round; after a careful step the rounds
        // left are counted again.
        for (std::size_t k = 0; k < steps; ++k) {
            const bool careful0 = step(0, at0, state0);
            const bool careful1 = step(1, at1, state1);
            const bool careful2 = step(2, at2, state2);
            const bool careful3 = step(3, at3, state3);
            if (careful0 || careful1 || careful2 || careful3) break;
        }
    }
    const std::array<const unsigned char*, kLanes> at = {at0, at1, at2, at3};
    lanes[0].walk.state = state0;
    lanes[1].walk.state = state1;
    lanes[2].walk.state = state2;
    lanes[3].walk.state = state3;
    LinesFound found{0, 0};
    for (std::size_t i = 0; i < kLanes; ++i) {
        Walk& walk = lanes[i].walk;
        Run(lanes[i].part, static_cast<std::size_t>(at[i] - start(i)), letters, true, walk);
        EndLine(walk);
        found.highestRank = std::max(found.highestRank, walk.lines.highestRank);
        found.marks |= walk.lines.marks;
    }
    return found;
}

template <typename Unit>
std::vector<std::size_t> PhraseMatcher::IndexesFound(std::basic_string_view<Unit> text, TextLetters letters) const {
    std::vector<bool> found(phraseCount_);
    std::vector<bool> done(reports_.size());
    Walk walk;
    walk.found = &found;
    walk.done = &done;
    Run(text, 0, letters, false, walk);
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < found.size(); ++i)
        if (found[i]) indexes.push_back(i);
    return indexes;
}

std::vector<std::size_t> PhraseMatcher::PhrasesIn(std::string_view text, TextLetters letters) const {
    return IndexesFound(text, letters);
}

std::vector<std::size_t> PhraseMatcher::PhrasesIn(std::wstring_view text, TextLetters letters) const {
    return IndexesFound(text, letters);
}
