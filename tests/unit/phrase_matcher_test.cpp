#include "detect/phrase_matcher.h"

#include <gtest/gtest.h>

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
        for (const std::string& line : SplitFileLines(block)) {
            const std::uint8_t marks = matcher.MarksIn(std::string_view(line), TextLetters::AsWritten);
            expected.highestRank = std::max(expected.highestRank, ranking[marks]);
            expected.marks |= marks;
        }
        const LinesFound found = matcher.MarksByLine(block, TextLetters::AsWritten, ranking);
        ASSERT_EQ(found.highestRank, expected.highestRank);
        ASSERT_EQ(found.marks, expected.marks);
    }
}
