/*
 * Holds FindPublishedVersion to the answers of ExpressionVersion, which serves as the reference. A
 * table first pins both functions to the same written answers, then a seeded random run compares
 * them with each other on short bodies made of awkward pieces. The last group sends bodies of 32
 * KiB through ReadUpdateManifest on a separate thread, after setting the simulated HTTPS answer,
 * and checks the version or the error text that comes back.
 */
#include "notify/update_manifest.h"

#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "manifest_expression.h"
#include "notify/update_check.h"
#include "sim_fixture.h"

namespace {

// The body with its control and high bytes written out, for failure messages.
std::string Shown(const std::string& body) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : body) {
        // Without the cast a byte from 0x80 up would be negative where char is signed, and so
        // would its index into kHex. As unsigned, 0xA0 gives 10 and 0 and prints as \xa0.
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, as \x5c, so a \x in the output can only be an escape and
        // two different bodies never print alike.
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// The quotes keep an empty version, printed as "", apart from no version at all, printed as none.
std::string Shown(const std::optional<std::string>& version) { return version ? '"' + *version + '"' : "none"; }

}  // namespace

TEST(FindPublishedVersion, AnswersWhatTheExpressionAnswers) {
    using namespace std::string_literals;
    struct Case {
        std::string body;
        std::optional<std::string> version;
    };
    // Accepted values are one to four runs of digits joined by single dots, and the text around
    // the key need not be whole JSON. The body with \x00 needs its s suffix: built from a plain
    // literal it would end at the zero byte, and the byte would never be tried.
    const Case cases[] = {
        {R"({"versao":"2.2.3"})", "2.2.3"},
        {R"({"nome":"VRQ","versao":"2.8.1","notas":"x"})", "2.8.1"},
        {"{\"versao\" \t\r\n\v\f: \t\r\n\v\f\"1.0\"}", "1.0"},
        {R"({"versao":"1.2.3.4"})", "1.2.3.4"},
        {R"({"versao":"007.010"})", "007.010"},
        {R"({"versao":"123456789.0"})", "123456789.0"},
        {R"("versao":"9")", "9"},
        // A value the expression refuses lets a later key answer.
        {R"({"versao":"1.2.3.4.5","versao":"2"})", "2"},
        {R"({"versao":2.3,"x":{"versao":"2.4"}})", "2.4"},
        // Keys overlap: the second starts at the first one's closing quote.
        {R"("versao"versao":"3.1")", "3.1"},
        {R"("versao":"versao":"4")", "4"},
        {R"({"versao":2.3})", std::nullopt},
        {R"({"versao":"1.2.3.4.5"})", std::nullopt},
        {R"({"versao":"2."})", std::nullopt},
        {R"({"versao":".2"})", std::nullopt},
        {R"({"versao":"2..3"})", std::nullopt},
        {R"({"versao":""})", std::nullopt},
        {R"({"versao":"2.3a"})", std::nullopt},
        {R"({"versao":"v2.3"})", std::nullopt},
        {R"({"versao":"2.3)", std::nullopt},
        {R"({"versao":)", std::nullopt},
        {R"({"versao")", std::nullopt},
        {R"({"Versao":"2.3"})", std::nullopt},
        {R"({"VERSAO":"2.3"})", std::nullopt},
        {R"({versao:"2.3"})", std::nullopt},
        {R"({"versao" "2.3"})", std::nullopt},
        {R"({"versao"::"2.3"})", std::nullopt},
        {"{\"versao\":\x00\"2.3\"}"s, std::nullopt},
        {"{\"versao\":\xA0\"2.3\"}", std::nullopt},  // no-break space in ISO-8859-1
        {"{\"versao\":\xC2\xA0\"2.3\"}", std::nullopt},
        {"{\"versao\":\x85\"2.3\"}", std::nullopt},
        {"{\"versao\":\"\xD9\xA1.2\"}", std::nullopt},  // an Arabic-Indic digit
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.body));
        EXPECT_EQ(Shown(FindPublishedVersion(c.body)), Shown(c.version));
        // The expression must meet the same written answers, because the random test below takes
        // its result as the expected one.
        EXPECT_EQ(Shown(ExpressionVersion(c.body)), Shown(c.version));
    }
}

// Bodies built from the pieces the expression cares about, in short runs,
// weighted so that many of them hold a version.
TEST(FindPublishedVersion, AgreesWithTheExpressionOnRandomBodies) {
    struct Piece {
        std::string text;
        double weight;
    };
    // The weights add up to 50, so the whole opening of a key and value comes up in 6 draws of 50.
    // The zero byte is built by count, since a literal would give an empty string.
    const Piece pieces[] = {
        {"\"versao\":\"", 6},
        {"\"versao\"", 3},
        {"\"versao", 1},
        {"versao\"", 1},
        {"\"", 6},
        {":", 3},
        {" ", 2},
        {"\t", 1},
        {"\n", 1},
        {"\r", 1},
        {"\v", 1},
        {"\f", 1},
        {"0", 3},
        {"1", 3},
        {"9", 3},
        {".", 5},
        {"a", 1},
        {"V", 1},
        {"{", 1},
        {",", 1},
        {std::string(1, '\0'), 1},
        {"\xA0", 1},
        {"\x85", 1},
        {"\xFF", 1},
        {"\x1C", 1},
    };
    // Kept in the order of pieces, so that the number drawn is an index into that array.
    std::vector<double> weights;
    for (const Piece& p : pieces)
        weights.push_back(p.weight);
    // The fixed seed repeats the same bodies on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20250307);
    std::discrete_distribution<std::size_t> piece(weights.begin(), weights.end());
    // Both ends are included: a length of 0 gives the empty body.
    std::uniform_int_distribution<int> length(0, 16);
    int found = 0;
    const int bodies = 100000;
    for (int i = 0; i < bodies; ++i) {
        std::string body;
        for (int n = length(random); n > 0; --n)
            body += pieces[piece(random)].text;
        const auto expected = ExpressionVersion(body);
        found += expected.has_value();
        // Stops at the first difference; going on could print thousands of failures with the same
        // cause.
        ASSERT_EQ(Shown(FindPublishedVersion(body)), Shown(expected)) << Shown(body);
    }
    // The bodies reach both answers, not only refusals.
    EXPECT_GT(found, bodies / 50);
    // 100000 / 50 is 2000, so between 2001 and 97999 bodies must hold a version. A change to the
    // pieces or weights that breaks this leaves one of the answers hardly tested.
    EXPECT_LT(found, bodies - bodies / 50);
}

class UpdateManifestSizeTest : public SimTest {
protected:
    // The whole check on a thread of its own, as the update worker runs it.
    static UpdateCheckResult CheckOnAWorker(const std::string& body) {
        sim::SetHttpsGetAnswer(os::HttpsGetResult{os::HttpsGetResult::Failure::None, 200, body});
        UpdateCheckResult result;
        // Joining at once keeps the captured result alive for as long as the thread writes it, and
        // makes the write visible before the return.
        std::thread([&result] { result = ReadUpdateManifest(); }).join();
        return result;
    }

    // A body of 32 KiB, all that the check reads: a run of one character
    // between the two texts.
    static std::string Body(const std::string& before, char run, const std::string& after) {
        // The two texts together must not pass 32768 characters: the subtraction is unsigned and
        // would wrap to a huge count.
        return before + std::string(32768 - before.size() - after.size(), run) + after;
    }
};

TEST_F(UpdateManifestSizeTest, BodiesOfSpacesOrDigitsAreAnswered) {
    const std::string key = "{\"versao\":\"";
    const std::string digits = Body(key, '7', "\"}");
    const std::string lastPart = Body(key + "1.2.3.", '0', "\"}");
    struct Case {
        const char* name;
        std::string body;
        std::optional<std::string> version;
    };
    // The long expected versions are cut out of their own bodies: 11 characters of key off the
    // front, 2 for the closing quote and brace off the end, which leaves 32755 characters.
    const Case cases[] = {
        {"spaces before the colon", Body("{\"versao\"", ' ', ":\"2.3\"}"), "2.3"},
        {"spaces after the colon", Body("{\"versao\":", ' ', "\"2.3\"}"), "2.3"},
        {"spaces and no value", Body("{\"versao\":", ' ', ""), std::nullopt},
        {"only spaces", Body("", ' ', ""), std::nullopt},
        {"digits", digits, digits.substr(key.size(), digits.size() - key.size() - 2)},
        {"digits in the last part", lastPart, lastPart.substr(key.size(), lastPart.size() - key.size() - 2)},
        {"digits not closed", Body(key, '7', ""), std::nullopt},
        {"digits then a fifth part", Body(key, '7', ".1.2.3.4\"}"), std::nullopt},
        {"only digits", Body("", '7', ""), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.body.size(), 32768u);
        const UpdateCheckResult result = CheckOnAWorker(c.body);
        ASSERT_EQ(result.found, c.version.has_value());
        if (c.version) {
            EXPECT_EQ(result.remoteVersion, FromUtf8(*c.version));
        } else {
            EXPECT_EQ(result.error, L"version.json sem campo versao valido");
        }
    }
}
