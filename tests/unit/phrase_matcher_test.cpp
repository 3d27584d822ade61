#include "detect/phrase_matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "base/text.h"
#include "detect/text_folding.h"

namespace {

constexpr std::uint8_t kExactMark = 1;
constexpr std::uint8_t kFoldedMark = 2;

PhraseMatcher OnePhraseEach(const char* exact, const char* folded) {
    return PhraseMatcher({{exact, kExactMark, true}, {FoldPhrase(FromUtf8(folded)), kFoldedMark, false}});
}

// Where the walk finds a phrase, by the definition: an exact phrase where the
// text (A to Z lowered when read as written) holds its bytes, another where the
// folded text holds its folded form.
struct Definition {
    Definition(const std::string& text, TextLetters letters)
        : exactText(letters == TextLetters::AsWritten ? FoldAsciiLower(text) : text),
          foldedText(FoldText(std::string_view(text))) {}
    // Exact phrases are ASCII: in wide text no other character can hold one.
    Definition(const std::wstring& text, TextLetters letters)
        : exactText(ToUtf8(letters == TextLetters::AsWritten ? FoldAsciiLower(text) : text)),
          foldedText(FoldText(std::wstring_view(text))) {}
    bool Finds(const MatcherPhrase& phrase) const {
        return (phrase.exact ? exactText : foldedText).find(phrase.folded) != std::string::npos;
    }
    std::string exactText;
    std::string foldedText;
};

// Random text made of pieces of the phrases, spelt in other ways, and noise.
std::string RandomText(std::mt19937& random, const std::vector<std::string>& pieces) {
    static const char* const kNoise[] = {" ",    "  ",       "\t",       "\r\n",         "A",        "\xC3\xAA", "\xEA",
                                         "\xC3", "\xE2\x80", "\xCC\x81", "\xE2\x80\x8B", "\xC2\xA0", "!",        "e",
                                         "E",    "\xC3\x89", "\x80"};
    std::string text;
    const int parts = std::uniform_int_distribution<int>(0, 12)(random);
    for (int i = 0; i < parts; ++i) {
        if (random() % 2 == 0) {
            const std::string& piece = pieces[random() % pieces.size()];
            const std::size_t begin = random() % 2 == 0 ? 0 : random() % (piece.size() + 1);
            std::string part = piece.substr(begin, random() % (piece.size() + 1));
            for (char& c : part)
                if (c >= 'a' && c <= 'z' && random() % 4 == 0) c = static_cast<char>(c - 'a' + 'A');
            text += part;
        } else {
            text += kNoise[random() % std::size(kNoise)];
        }
    }
    return text;
}

// Other ways a text writes a folded character: capitals, accents, other white space.
struct Spelling {
    const char* folded;
    std::vector<const char*> written;
};
const Spelling kSpellings[] = {
    {" ", {"  ", "\t", "\v", "\f", "\r", "\xC2\xA0", "\r\n", " \xE2\x80\x8B "}},
    {"a", {"A", "\xC3\xA1", "\xE1", "\xC3\x81", "\xC4\x80"}},  // á, á in ISO-8859-1, Á, Ā (U+0100)
    {"e", {"E", "\xC3\xA9", "e\xCC\x81"}},                     // é, e and a combining acute
    {"o", {"O", "\xC3\xB6"}},                                  // ö
    {"\xD0\xB6", {"\xD0\x96"}},                                // ж: Ж
    {"\xCF\x83", {"\xCE\xA3", "\xCF\x82"}},                    // σ: Σ, ς
};

// A folded phrase as some text may write it.
std::string Respelt(std::mt19937& random, const std::string& folded) {
    std::string text;
    for (std::size_t at = 0; at < folded.size();) {
        const Spelling* spelling = nullptr;
        for (const Spelling& s : kSpellings)
            if (folded.compare(at, std::strlen(s.folded), s.folded) == 0) spelling = &s;
        if (spelling != nullptr && random() % 3 == 0) {
            text += spelling->written[random() % spelling->written.size()];
            at += std::strlen(spelling->folded);
        } else {
            text += folded[at++];
        }
    }
    return text;
}

// Pieces of the phrases, respelt, between noise.
std::string RespeltText(std::mt19937& random, const std::vector<std::string>& pieces) {
    static const char* const kNoise[] = {" ", "x", "\xC3", "\xE2\x80", "\r\n", "\n", "E", "\x80"};
    std::string text;
    const int parts = std::uniform_int_distribution<int>(1, 6)(random);
    for (int i = 0; i < parts; ++i) {
        if (random() % 3 == 0) {
            text += kNoise[random() % std::size(kNoise)];
            continue;
        }
        const std::string& piece = pieces[random() % pieces.size()];
        // Mostly the whole piece or its end, where the deepest states are.
        const std::size_t begin = random() % 2 == 0 ? 0 : random() % (piece.size() + 1);
        const std::size_t length = random() % 3 == 0 ? random() % (piece.size() + 1) : std::string::npos;
        text += Respelt(random, piece.substr(begin, length));
    }
    return text;
}

// Phrases of a few letters and single spaces; exact ones in ASCII only.
std::string RandomPhrase(std::mt19937& random, std::size_t bytes, bool exact) {
    static const char* const kLetters[] = {"a", "b", "e", "o", "\xD0\xB6", "\xCF\x83", "\xE4\xB8\xAD"};
    std::string phrase;
    while (phrase.size() < bytes) {
        if (!phrase.empty() && phrase.back() != ' ' && random() % 4 == 0) phrase += ' ';
        phrase += kLetters[random() % (exact ? 4 : std::size(kLetters))];
    }
    if (phrase.back() == ' ') phrase.pop_back();
    return phrase;
}

void ExpectDefinitionsFinds(const std::vector<MatcherPhrase>& phrases, const Definition& definition,
                            const std::vector<std::size_t>& found, std::uint8_t marks, const std::string& text) {
    std::vector<std::size_t> expected;
    std::uint8_t expectedMarks = 0;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        if (!definition.Finds(phrases[i])) continue;
        expected.push_back(i);
        expectedMarks |= phrases[i].marks;
    }
    ASSERT_EQ(found, expected) << text;
    ASSERT_EQ(marks, expectedMarks) << text;
}

}  // namespace

TEST(PhraseMatcher, ExactPhrasesNeedTheirBytesFoldedOnesOnlyTheirLetters) {
    const PhraseMatcher matcher = OnePhraseEach("voce foi banido", "Voc\xC3\xAA foi banido");
    struct Case {
        const char* text;
        std::uint8_t asWritten;
        std::uint8_t lowered;
    };
    const Case cases[] = {
        {"voce foi banido", kExactMark | kFoldedMark, kExactMark | kFoldedMark},
        {"VOCE FOI BANIDO", kExactMark | kFoldedMark, kFoldedMark},  // lowered text must not hold capitals
        {"voc\xC3\xAA foi banido", kFoldedMark, kFoldedMark},
        {"voc\xEA foi banido", kFoldedMark, kFoldedMark},  // ISO-8859-1
        {"voce  foi\r\nbanido", kFoldedMark, kFoldedMark},
        {"voce\xC2\xA0"
         "foi banido",
         kFoldedMark, kFoldedMark},
        {"voce\xE2\x80\x8B foi banido", kFoldedMark, kFoldedMark},
        {"voc\xC3 foi banido", 0, 0},       // a lone lead byte is its own letter, Ã
        {"voce foi\xE2\x80 banido", 0, 0},  // nothing matches across a broken sequence
        {"voce foi b\xCC\x81"
         "anido",
         kFoldedMark, kFoldedMark},  // a combining mark is nothing
        {"xvoce foi banidox", kExactMark | kFoldedMark, kExactMark | kFoldedMark},
        {"voce foi banid", 0, 0},
        {"voce foi banido\r", kExactMark | kFoldedMark, kExactMark | kFoldedMark},  // a CR ends the text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matcher.MarksIn(std::string_view(c.text), TextLetters::AsWritten), c.asWritten) << c.text;
        EXPECT_EQ(matcher.MarksIn(std::string_view(c.text), TextLetters::Lowered), c.lowered) << c.text;
        const std::wstring wide = IsUtf8(c.text) ? FromUtf8(c.text) : FromLatin1(c.text);
        EXPECT_EQ(matcher.MarksIn(std::wstring_view(wide), TextLetters::AsWritten), c.asWritten) << c.text;
    }
}

TEST(PhraseMatcher, LinesEndAtLineFeedsAndEachKeepsItsOwnMarks) {
    const PhraseMatcher matcher({{"disconnected:", 1, true}, {"kicked", 2, true}, {"servidor desligando", 4, false}});
    MarksRanking ranking{};
    for (std::size_t m = 0; m < ranking.size(); ++m)
        ranking[m] = static_cast<std::uint8_t>(m);  // the marks themselves
    const LinesFound found =
        matcher.MarksByLine("kicked\ndisconnected: x\r\nSERVIDOR\ndesligando\n", TextLetters::AsWritten, ranking);
    EXPECT_EQ(found.highestRank, 2);  // each line alone
    EXPECT_EQ(found.marks, 3);        // and none across a line feed
    EXPECT_EQ(matcher.MarksByLine("", TextLetters::AsWritten, ranking).highestRank, 0);
    EXPECT_EQ(matcher.MarksByLine("kicked disconnected:", TextLetters::AsWritten, ranking).highestRank, 3);
    EXPECT_EQ(matcher.MarksByLine("Servidor  Desligando", TextLetters::AsWritten, ranking).highestRank, 4);
    EXPECT_EQ(matcher.MarksByLine("Servidor\rDesligando", TextLetters::AsWritten, ranking).highestRank,
              4);  // a lone CR is a space
    EXPECT_EQ(matcher.MarksByLine("nothing\nto see", TextLetters::AsWritten, ranking).marks, 0);
    // Every mark on one line: the ranking's last entry.
    std::vector<MatcherPhrase> eight;
    for (int bit = 0; bit < 8; ++bit)
        eight.push_back({std::string(1, static_cast<char>('a' + bit)), static_cast<std::uint8_t>(1u << bit), true});
    EXPECT_EQ(PhraseMatcher(eight).MarksByLine("abcdefgh", TextLetters::AsWritten, ranking).highestRank, 255);
}

TEST(PhraseMatcher, ListsTheIndexesOfThePhrasesFoundAndNoOther) {
    const PhraseMatcher matcher({{"banned", 1, true}, {"you have been banned", 2, true}, {"servidor", 4, false}});
    EXPECT_EQ(matcher.PhrasesIn(std::string_view("SERVIDOR: You have been banned"), TextLetters::AsWritten),
              (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(matcher.PhrasesIn(std::wstring_view(L"Servid\u00F4r ban\u00F1ed"), TextLetters::AsWritten),
              (std::vector<std::size_t>{2}));
}

// Random texts against the definition, with a small phrase set and with one
// large enough that the deepest states leave the full table.
TEST(PhraseMatcher, FindsWhatTheDefinitionFindsOnRandomText) {
    std::mt19937 random(20250609);
    std::vector<std::vector<MatcherPhrase>> sets;
    sets.push_back({{"disconnected by server", 1, true},
                    {"connection lost", 2, true},
                    {"banned", 4, true},
                    {FoldPhrase(L"Voc\u00EA foi banido"), 8, false},
                    {FoldPhrase(L"servidor  desligando"), 16, false},
                    {FoldPhrase(L"\u00E9 banido"), 32, false},
                    {"e e", 64, false}});
    std::vector<MatcherPhrase> large = sets.front();
    for (int i = 0; i < 1000; ++i) {
        std::string phrase;
        for (int j = 0; j < 60; ++j)
            phrase += static_cast<char>('a' + random() % 26);
        large.push_back({phrase, static_cast<std::uint8_t>(1u << (i % 7)), i % 2 == 0});
    }
    sets.push_back(large);
    for (const auto& phrases : sets) {
        const PhraseMatcher matcher(phrases);
        std::vector<std::string> pieces;
        for (std::size_t i = 0; i < std::min<std::size_t>(phrases.size(), 12); ++i)
            pieces.push_back(phrases[i].folded);
        for (int round = 0; round < 3000; ++round) {
            const std::string text = RandomText(random, pieces);
            for (const TextLetters letters : {TextLetters::AsWritten, TextLetters::Lowered}) {
                const Definition definition(text, letters);
                std::vector<std::size_t> expected;
                std::uint8_t marks = 0;
                for (std::size_t i = 0; i < phrases.size(); ++i) {
                    if (!definition.Finds(phrases[i])) continue;
                    expected.push_back(i);
                    marks |= phrases[i].marks;
                }
                ASSERT_EQ(matcher.PhrasesIn(std::string_view(text), letters), expected) << text;
                ASSERT_EQ(matcher.MarksIn(std::string_view(text), letters), marks) << text;
            }
        }
    }
    // The large set's deepest states are outside the full table.
    EXPECT_LE(PhraseMatcher(large).TableBytes(), std::size_t{4} << 20);
}

// The four walks of a long block find, line by line, what one walk per line finds.
TEST(PhraseMatcher, ALongBlockByLineAgreesWithItsLinesOneByOne) {
    std::mt19937 random(7);
    const PhraseMatcher matcher({{"disconnected:", 1, true},
                                 {"kicked", 2, true},
                                 {FoldPhrase(L"servidor desligando"), 4, false},
                                 {FoldPhrase(L"voc\u00EA foi banido"), 8, false}});
    MarksRanking ranking{};
    for (std::size_t m = 0; m < ranking.size(); ++m)
        ranking[m] = static_cast<std::uint8_t>(m);
    const std::vector<std::string> pieces = {"disconnected:", "kicked", "servidor desligando", "voce foi banido"};
    for (int round = 0; round < 300; ++round) {
        std::string block;
        while (block.size() < 9000)
            block += RandomText(random, pieces) + (random() % 3 == 0 ? "\r\n" : "\n");
        LinesFound expected{0, 0};
        for (std::string_view line : TextFileLines(block)) {
            const std::uint8_t marks = matcher.MarksIn(line, TextLetters::AsWritten);
            expected.highestRank = std::max(expected.highestRank, ranking[marks]);
            expected.marks |= marks;
        }
        const LinesFound found = matcher.MarksByLine(block, TextLetters::AsWritten, ranking);
        ASSERT_EQ(found.highestRank, expected.highestRank);
        ASSERT_EQ(found.marks, expected.marks);
    }
}

// Phrase sets whose every state the walk must reach: one past the full table
// whose deep phrases hold spaces and letters beyond ASCII, some beginning with
// another's end (a deep state failing to a deep state), texts made of their
// deepest parts respelt; one whose bytes each occur once; both read as 8-bit
// and as wide text.
TEST(PhraseMatcher, DeepStatesAndLoneBytesFindWhatTheDefinitionFinds) {
    std::mt19937 random(11);
    // Every printable ASCII byte but the letters, and the bytes of Greek and
    // Cyrillic small letters, are columns: the full table's rows are wide, so
    // that the states from some 20 bytes deep on leave it.
    std::string symbols;
    for (char c = '!'; c <= '~'; ++c)
        if (!(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z')) symbols += c;
    std::vector<MatcherPhrase> deep = {{symbols, 1, true},
                                       {ToUtf8(L"\u03B1\u03B2\u03B3\u03B4\u03B5\u03B6\u03B7\u03B8"
                                               L"\u03B9\u03BA\u03BB\u03BC\u03BD\u03BE\u03BF\u03C0"
                                               L"\u03C1\u03C3\u03C4\u03C5\u03C6\u03C7\u03C8\u03C9"),
                                        2, false}};
    std::wstring cyrillic;
    for (wchar_t c = 0x0430; c <= 0x044F; ++c)
        cyrillic += c;
    deep.push_back({ToUtf8(cyrillic), 4, false});
    std::vector<std::string> deepPieces;
    // 576 phrases in all: the flags of the phrases found fill whole words.
    for (int i = 0; i < 573; ++i) {
        const bool exact = i % 2 == 0;
        std::string phrase = RandomPhrase(random, 24 + random() % 36, exact);
        const std::string& earlier = deep[deep.size() - 1 - random() % 4].folded;
        const bool earlierAscii =
            std::all_of(earlier.begin(), earlier.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (i % 3 == 0 && (earlierAscii || !exact)) {
            // It begins with the last 30 bytes of an earlier one; the text
            // holds the earlier one and then its own rest.
            const std::string tail = earlier.substr(earlier.size() - std::min<std::size_t>(30, earlier.size()));
            if (tail.front() != ' ') {
                deepPieces.push_back(earlier + phrase);
                phrase = tail + phrase;
            }
        }
        deepPieces.push_back(phrase);
        deep.push_back({phrase, static_cast<std::uint8_t>(1u << (i % 8)), exact});
    }
    // U+0080, the lowest character that an ISO-8859-1 byte stands for.
    const std::vector<MatcherPhrase> lone = {
        {"q", 1, true}, {"xy", 2, true}, {"k-9", 4, false}, {"\xD0\xB6", 8, false}, {"\xC2\x80", 16, false}};
    const std::vector<std::string> lonePieces = {"q", "xy", "k-9", "\xD0\xB6", "\xC2\x80"};
    const std::pair<const std::vector<MatcherPhrase>*, const std::vector<std::string>*> sets[] = {{&deep, &deepPieces},
                                                                                                  {&lone, &lonePieces}};
    for (const auto& [phrases, pieces] : sets) {
        const PhraseMatcher matcher(*phrases);
        for (int round = 0; round < 1000; ++round) {
            const std::string text = RespeltText(random, *pieces);
            const std::wstring wide = IsUtf8(text) ? FromUtf8(text) : FromLatin1(text);
            for (const TextLetters letters : {TextLetters::AsWritten, TextLetters::Lowered}) {
                ExpectDefinitionsFinds(*phrases, Definition(text, letters),
                                       matcher.PhrasesIn(std::string_view(text), letters),
                                       matcher.MarksIn(std::string_view(text), letters), text);
                ExpectDefinitionsFinds(*phrases, Definition(wide, letters),
                                       matcher.PhrasesIn(std::wstring_view(wide), letters),
                                       matcher.MarksIn(std::wstring_view(wide), letters), text);
            }
        }
    }
    EXPECT_LE(PhraseMatcher(deep).TableBytes(), std::size_t{4} << 20);
}

// Short blocks of lines of every length, so that the four walks stop stepping
// together at every point of a phrase and each goes on alone from there; read
// as a part of a longer buffer whose rest holds a phrase of its own. By line
// they find what one walk per line finds, and nothing beyond the block.
TEST(PhraseMatcher, AShortBlockByLineAgreesWithItsLinesWhicheverWalkEndsFirst) {
    std::mt19937 random(5);
    const PhraseMatcher matcher({{"disconnected:", 1, true},
                                 {"kicked", 2, true},
                                 {FoldPhrase(L"servidor desligando"), 4, false},
                                 {"zq", 8, true}});
    MarksRanking ranking{};
    for (std::size_t m = 0; m < ranking.size(); ++m)
        ranking[m] = static_cast<std::uint8_t>(m);
    const std::vector<std::string> pieces = {"disconnected:", "kicked", "servidor desligando", "kickedkicked"};
    for (int round = 0; round < 4000; ++round) {
        std::string block;
        for (int lines = 1 + random() % 7; lines > 0; --lines) {
            std::string line;
            for (int parts = random() % 4; parts > 0; --parts)
                line += random() % 2 == 0 ? pieces[random() % pieces.size()] : std::string(random() % 30, 'x');
            block += line + (lines == 1 && random() % 2 == 0 ? "" : random() % 3 == 0 ? "\r\n" : "\n");
        }
        LinesFound expected{0, 0};
        for (std::string_view line : TextFileLines(block)) {
            const std::uint8_t marks = matcher.MarksIn(line, TextLetters::AsWritten);
            expected.highestRank = std::max(expected.highestRank, ranking[marks]);
            expected.marks |= marks;
        }
        const std::string buffer = block + "zq\n";
        const LinesFound found =
            matcher.MarksByLine(std::string_view(buffer).substr(0, block.size()), TextLetters::AsWritten, ranking);
        ASSERT_EQ(found.highestRank, expected.highestRank) << block;
        ASSERT_EQ(found.marks, expected.marks) << block;
    }
}

// Letters only: A to Z fold (in text read as written), every other unit is
// the byte of its value, white space, control characters and all; a unit
// above 255 is none of them.
TEST(PhraseMatcher, LettersOnlyFoldsNothingButAToZ) {
    const PhraseMatcher matcher({{"a  b", 0, false},
                                 {" lead", 0, false},
                                 {"x\ty", 0, false},
                                 {"\xE9rro", 0, false},
                                 {std::string("nul\0z", 5), 0, false},
                                 {"cr\rlf", 0, false},
                                 {"\xFF\xFF", 0, false}},
                                {}, MatcherFolding::LettersOnly);
    using Found = std::vector<std::size_t>;
    struct WideCase {
        std::wstring text;
        TextLetters letters;
        Found found;
    };
    const WideCase wide[] = {
        {L"A  B", TextLetters::AsWritten, {0}},
        {L"A  B", TextLetters::Lowered, {}},
        {L"a b", TextLetters::AsWritten, {}},
        {L"a\u00A0 b", TextLetters::AsWritten, {}},
        {L"o lead", TextLetters::AsWritten, {1}},
        {L"olead", TextLetters::AsWritten, {}},
        {L"X\tY", TextLetters::AsWritten, {2}},
        {L"x y", TextLetters::AsWritten, {}},
        {L"\u00E9RRO", TextLetters::AsWritten, {3}},
        {L"\u00C9rro", TextLetters::AsWritten, {}},  // only A to Z fold
        {L"e\u0301rro", TextLetters::AsWritten, {}},
        {std::wstring(L"NUL\0Z", 5), TextLetters::AsWritten, {4}},
        {L"CR\rLF", TextLetters::AsWritten, {5}},
        {L"cr\r\nlf", TextLetters::AsWritten, {}},
        {L"\u00FF\u00FF", TextLetters::Lowered, {6}},
        {L"\u01FF\u00FF\u02FF", TextLetters::AsWritten, {}},  // the low byte of a wider unit is no byte
        {L"a  b lead x\ty \u00E9rro", TextLetters::Lowered, {0, 1, 2, 3}},
    };
    for (const WideCase& c : wide)
        EXPECT_EQ(matcher.PhrasesIn(std::wstring_view(c.text), c.letters), c.found) << ToUtf8(c.text);
    // In 8-bit text every byte is a unit: UTF-8 spells é in two.
    EXPECT_EQ(matcher.PhrasesIn(std::string_view("\xE9RRO"), TextLetters::AsWritten), (Found{3}));
    EXPECT_EQ(matcher.PhrasesIn(std::string_view("\xC3\xA9rro"), TextLetters::AsWritten), Found{});
    EXPECT_EQ(matcher.PhrasesIn(std::string_view("\xFF\xFF\xFF"), TextLetters::AsWritten), (Found{6}));
    EXPECT_EQ(
        PhraseMatcher({}, {}, MatcherFolding::LettersOnly).PhrasesIn(std::wstring_view(L"texto"), TextLetters::AsWritten),
        Found{});
}

// Phrases inside phrases: every run of one letter is found, in one walk, in
// both forms; runs longer than the text are not.
TEST(PhraseMatcher, NestedPhrasesAreAllFoundAndNoLongerOne) {
    for (const MatcherFolding folding : {MatcherFolding::LettersOnly, MatcherFolding::Full}) {
        std::vector<MatcherPhrase> runs;
        for (std::size_t length = 1; length <= 150; ++length)
            runs.push_back({std::string(length, 'a'), 1, false});
        const PhraseMatcher matcher(runs, {}, folding);
        for (const std::size_t textLength : {0u, 1u, 4u, 149u, 150u, 151u, 32768u}) {
            std::vector<std::size_t> expected;
            for (std::size_t i = 0; i < std::min<std::size_t>(textLength, runs.size()); ++i)
                expected.push_back(i);
            const std::string text(textLength, 'A');
            EXPECT_EQ(matcher.PhrasesIn(std::string_view(text), TextLetters::AsWritten), expected) << textLength;
            EXPECT_EQ(matcher.PhrasesIn(std::wstring_view(FromLatin1(text)), TextLetters::AsWritten), expected);
        }
    }
}

// Random texts against a plain search of each phrase in the text (A to Z
// lowered when read as written), with a table wide and deep enough that most
// states leave the full table.
TEST(PhraseMatcher, LettersOnlyFindsWhatAPlainSearchFindsOnRandomText) {
    std::mt19937 random(22);
    const std::string alphabet = std::string("ab \t\r\n\xE9\xFF", 8) + std::string(1, '\0');
    const auto randomBytes = [&](std::size_t length, bool anyByte) {
        std::string bytes;
        for (std::size_t i = 0; i < length; ++i)
            bytes += anyByte ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        return FoldAsciiLower(bytes);
    };
    std::vector<MatcherPhrase> phrases;
    std::vector<std::string> pieces;
    for (int i = 0; i < 300; ++i) {
        const bool wideTable = i % 2 == 0;
        std::string phrase = randomBytes(wideTable ? 150 : 1 + random() % 12, wideTable);
        if (i % 5 == 0 && !phrases.empty()) phrase = phrases[random() % phrases.size()].folded.substr(1) + phrase;
        phrases.push_back({phrase, 0, false});
        pieces.push_back(phrase);
    }
    const PhraseMatcher matcher(phrases, {}, MatcherFolding::LettersOnly);
    std::size_t foundInAll = 0;
    for (int round = 0; round < 800; ++round) {
        std::string text;
        for (int part = 0; part < 6; ++part) {
            std::string piece = random() % 2 == 0 ? pieces[random() % pieces.size()] : randomBytes(4, false);
            for (char& c : piece)
                if (c >= 'a' && c <= 'z' && random() % 3 == 0) c = static_cast<char>(c - 'a' + 'A');
            text += piece.substr(std::min<std::size_t>(random() % 3, piece.size()));
        }
        std::wstring wide = FromLatin1(text);
        if (!wide.empty() && round % 4 == 0) wide[random() % wide.size()] += 0x100;  // a unit above 255
        for (const TextLetters letters : {TextLetters::AsWritten, TextLetters::Lowered}) {
            const std::string searched = letters == TextLetters::AsWritten ? FoldAsciiLower(text) : text;
            const std::wstring wideSearched = letters == TextLetters::AsWritten ? FoldAsciiLower(wide) : wide;
            std::vector<std::size_t> expected;
            std::vector<std::size_t> wideExpected;
            for (std::size_t i = 0; i < phrases.size(); ++i) {
                if (searched.find(phrases[i].folded) != std::string::npos) expected.push_back(i);
                if (wideSearched.find(FromLatin1(phrases[i].folded)) != std::wstring::npos) wideExpected.push_back(i);
            }
            ASSERT_EQ(matcher.PhrasesIn(std::string_view(text), letters), expected);
            ASSERT_EQ(matcher.PhrasesIn(std::wstring_view(wide), letters), wideExpected);
            foundInAll += expected.size();
        }
    }
    EXPECT_GT(foundInAll, 1000u);  // the texts hold the phrases often
    EXPECT_LE(matcher.TableBytes(), std::size_t{4} << 20);
}
