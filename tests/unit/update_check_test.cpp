/*
 * Follows an update check from the HTTPS answer to what the user sees, on the simulated machine.
 * ReadUpdateManifest turns the answer into a version or an error text. StartUpdateCheck and
 * FetchUpdateManifest keep that result under a token and post a message that carries only the
 * token. ReceiveUpdateResult exchanges the token for the result, once, and shows it as a log line,
 * with a question box when the version is newer. The tests set the simulated answer before a check
 * starts, and take the posted messages themselves to play the window's part.
 */
#include "notify/update_check.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "base/control_ids.h"
#include "engine_fixture.h"
#include "notify/update_manifest.h"
#include "notify/update_results.h"
#include "vrq_version.h"

namespace {

using Failure = os::HttpsGetResult::Failure;

// The defaults describe a completed exchange with status 200, so a case spells out only what
// differs from that. The arguments come in order of use, not in the order of the struct's fields.
os::HttpsGetResult Answer(const std::string& body, unsigned status = 200, Failure failure = Failure::None) {
    return os::HttpsGetResult{failure, status, body};
}

}  // namespace

TEST(ParseVersion, TakesOneToFourNumbersOfUpToEightDigits) {
    using V = std::vector<std::uint32_t>;
    EXPECT_EQ(ParseVersion(L"2.10"), (V{2, 10}));
    EXPECT_EQ(ParseVersion(L"2.2."), (V{2, 2}));             // a final dot adds nothing
    EXPECT_EQ(ParseVersion(L"1.2.3.4.x"), (V{1, 2, 3, 4}));  // past the fourth piece nothing is read
    EXPECT_EQ(ParseVersion(L"12345678"), (V{12345678}));
    EXPECT_EQ(ParseVersion(L"9.0"), (V{9, 0}));  // every digit from 0 to 9
    // One bad piece among those read empties the whole result: 2.a gives no numbers at all, not
    // {2}. An empty piece is bad at the start or in the middle, while the final dot of 2.2. above
    // is accepted.
    for (const wchar_t* bad : {L"", L"123456789.0", L"1..2", L".5", L"2.a", L"v2", L"-1"})
        EXPECT_EQ(ParseVersion(bad), V{}) << ToUtf8(bad);
}

// Against the program's own version, whatever project() numbers it.
TEST(IsNewerVersion, ComparesNumbersAgainstTheProgramsOwn) {
    const std::wstring own = VRQ_VERSION_WIDE_TEXT;
    const std::vector<std::uint32_t> n = ParseVersion(own);
    // The cases below index three numbers and subtract 1 from the first. Since the numbers are
    // unsigned, a first number of 0 would wrap to 4294967295 instead of giving an older version.
    ASSERT_EQ(n.size(), 3u) << ToUtf8(own);
    ASSERT_GT(n[0], 0u);
    // Joins the numbers with dots, so {2, 8} becomes 2.8. The dot is added only once something
    // stands before it.
    const auto text = [](std::initializer_list<std::uint32_t> numbers) {
        std::wstring joined;
        for (const std::uint32_t number : numbers)
            joined += (joined.empty() ? L"" : L".") + std::to_wstring(number);
        return joined;
    };
    struct Case {
        std::wstring remote;
        bool newer;
    };
    const Case cases[] = {{text({n[0], n[1], n[2] + 1}), true},
                          {text({n[0], n[1] + 1}), true},
                          {text({n[0] + 1}), true},
                          {own + L".1", true},
                          {text({n[0], n[1] + 10}), true},  // numbers, not texts: 2.17 is past 2.7
                          {own, false},
                          {own + L".0", false},
                          {text({n[0], n[1]}), false},  // a missing number reads as 0
                          {text({n[0] - 1, 99, 99}), false},
                          {L"123456789.0", false},
                          {L"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsNewerVersion(c.remote), c.newer) << ToUtf8(c.remote);
}

// The manifest published at the top of the repository names the version the
// program shows: a player on it is never told that a newer one exists.
TEST(IsNewerVersion, ThePublishedManifestNamesTheProgramsOwnVersion) {
    std::ifstream in(VRQ_VERSION_JSON, std::ios::binary);
    // Checked before reading, so that a file that cannot be opened is reported by its path and not
    // as a manifest without a version.
    ASSERT_TRUE(in) << VRQ_VERSION_JSON;
    const std::string manifest{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::optional<std::string> published = FindPublishedVersion(manifest);
    ASSERT_TRUE(published.has_value()) << manifest;
    EXPECT_EQ(*published, VRQ_VERSION_TEXT);
    EXPECT_FALSE(IsNewerVersion(FromUtf8(*published)));
}

// Adds nothing to EngineTest; it gives these tests a suite name of their own.
class UpdateCheckTest : public EngineTest {};

TEST_F(UpdateCheckTest, TheManifestIsAskedForWithTheFixedRequest) {
    sim::SetHttpsGetAnswer(Answer("{\"versao\":\"99.0.1\"}"));
    EXPECT_TRUE(ReadUpdateManifest().found);
    ASSERT_EQ(sim::HttpsGets().size(), 1u);
    const os::HttpsGet request = sim::HttpsGets()[0];
    EXPECT_EQ(request.host, L"raw.githubusercontent.com");
    EXPECT_EQ(request.port, 443);
    // Compares the last 18 characters, the length of /main/version.json, and leaves the start of
    // the path open. A shorter path would make the subtraction wrap and substr throw.
    EXPECT_EQ(request.path.substr(request.path.size() - 18), L"/main/version.json");
    EXPECT_EQ(request.userAgent, L"VRQ/2.2 (Windows)");
    EXPECT_EQ(request.timeoutMs, 4000u);
    EXPECT_EQ(request.bodyLimit, 32768u);
}

TEST_F(UpdateCheckTest, EveryAnswerEndsInAVersionOrOneErrorText) {
    struct Case {
        const char* name;
        os::HttpsGetResult answer;
        bool found;
        const wchar_t* text;  // the version, or the error
    };
    // A valid key behind 40000 spaces lies past the 32768 bytes the request allows. The outcome is
    // then the same as for a manifest without the key; there is no separate error for size.
    std::string big(40000, ' ');
    big += "{\"versao\":\"9.9\"}";
    // The manifest is read more strictly than ParseVersion reads a text: five parts are refused
    // here, though ParseVersion stops after the fourth without complaint. A valid body does not
    // make up for the status either: 204 and 301 fail just as 404 does, with the same text as an
    // exchange that yielded no status.
    const Case cases[] = {
        {"string value", Answer("{\"nome\":\"VRQ\",\"versao\":\"2.2.3\"}"), true, L"2.2.3"},
        {"white space around the colon", Answer("{\"versao\" :\n \"2.8.1\"}"), true, L"2.8.1"},
        {"a number is no string", Answer("{\"versao\":2.3}"), false, L"version.json sem campo versao valido"},
        {"no key", Answer("{\"version\":\"2.3\"}"), false, L"version.json sem campo versao valido"},
        {"five parts", Answer("{\"versao\":\"1.2.3.4.5\"}"), false, L"version.json sem campo versao valido"},
        {"key in capitals", Answer("{\"Versao\":\"2.3\"}"), false, L"version.json sem campo versao valido"},
        {"beyond 32 KiB", Answer(big), false, L"version.json sem campo versao valido"},
        {"404", Answer("{\"versao\":\"2.3\"}", 404), false, L"Arquivo de versao indisponivel (HTTP)"},
        {"204", Answer("{\"versao\":\"2.3\"}", 204), false, L"Arquivo de versao indisponivel (HTTP)"},
        {"301", Answer("{\"versao\":\"2.3\"}", 301), false, L"Arquivo de versao indisponivel (HTTP)"},
        {"no session", Answer("", 0, Failure::Session), false, L"Falha ao iniciar WinHTTP"},
        {"no request", Answer("", 0, Failure::Request), false, L"Nao foi possivel abrir a requisicao"},
        {"exchange", Answer("", 0, Failure::Exchange), false, L"Falha HTTPS ao consultar GitHub"},
        {"no status", Answer("", 0, Failure::Status), false, L"Arquivo de versao indisponivel (HTTP)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SetHttpsGetAnswer(c.answer);
        const UpdateCheckResult result = ReadUpdateManifest();
        EXPECT_EQ(result.found, c.found);
        // Exactly one of the two texts is filled, chosen by found; the next line holds the other
        // one empty.
        EXPECT_EQ(c.found ? result.remoteVersion : result.error, c.text);
        EXPECT_TRUE(c.found ? result.error.empty() : result.remoteVersion.empty());
    }
}

TEST_F(UpdateCheckTest, ANewerVersionIsLoggedAndTheReleasesPageOfferedAndOpenedOnYes) {
    sim::SetHttpsGetAnswer(Answer("{\"versao\":\"99.0.1\"}"));
    // No has to come first: the simulated machine keeps its shell calls across both rounds, so
    // after Yes the count would already be 1 when No is checked.
    for (const os::BoxAnswer answer : {os::BoxAnswer::No, os::BoxAnswer::Yes}) {
        SCOPED_TRACE(answer == os::BoxAnswer::Yes ? "Yes" : "No");
        // Queued ahead of time, because the box is shown and answered inside ReceiveUpdateResult.
        sim::QueueAnswer(answer);
        StartUpdateCheck();
        EXPECT_EQ(Messages().back(), L"Consultando versao no GitHub por HTTPS...");
        // The result may be posted after StartUpdateCheck has returned, so the test waits. Nothing
        // about the result is logged until ReceiveUpdateResult runs, which is why the line above
        // can still expect the opening message to be the last.
        ASSERT_TRUE(sim::WaitForPostedMessages(1));
        const auto posted = sim::TakePostedMessages();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].first, kUpdateResultMessage);
        ReceiveUpdateResult(posted[0].second);
        EXPECT_EQ(Messages().back(), L"Nova versao disponivel: 99.0.1");
        EXPECT_EQ(sim::ShownBoxes().back().caption, L"VRQ - Atualizacao");
        EXPECT_EQ(sim::ShownBoxes().back().text,
                  L"Existe uma versao mais recente no GitHub. Abrir a pagina oficial de lancamentos?");
        EXPECT_EQ(sim::ShownBoxes().back().style, os::BoxStyle::InformationYesNo);
        EXPECT_EQ(sim::ShellCalls().size(), answer == os::BoxAnswer::Yes ? 1u : 0u);  // only after Yes
    }
    ASSERT_EQ(sim::ShellCalls().size(), 1u);
    // rfind with position 0 can match only at the very start, so this tests the prefix.
    EXPECT_EQ(sim::ShellCalls()[0].file.rfind(L"https://", 0), 0u);
    EXPECT_EQ(sim::ShellCalls()[0].parameters, L"");
}

TEST_F(UpdateCheckTest, TheOtherOutcomesAreOneLogLineEach) {
    struct Case {
        os::HttpsGetResult answer;
        const wchar_t* line;
    };
    // A version that is equal, older or unreadable ends in the same line, which quotes the remote
    // text as published: 123456789.0 appears in full although its nine-digit first number makes
    // ParseVersion reject it.
    const Case cases[] = {
        {Answer("{\"versao\":\"" VRQ_VERSION_TEXT "\"}"),
         L"Consulta concluida: nenhuma versao mais recente publicada (remota: " VRQ_VERSION_WIDE_TEXT L")."},
        {Answer("{\"versao\":\"" VRQ_VERSION_TEXT ".0\"}"),
         L"Consulta concluida: nenhuma versao mais recente publicada (remota: " VRQ_VERSION_WIDE_TEXT L".0)."},
        {Answer("{\"versao\":\"2.2.2\"}"),
         L"Consulta concluida: nenhuma versao mais recente publicada (remota: 2.2.2)."},
        {Answer("{\"versao\":\"123456789.0\"}"),
         L"Consulta concluida: nenhuma versao mais recente publicada (remota: 123456789.0)."},
        {Answer("", 404), L"Atualizacao: Arquivo de versao indisponivel (HTTP)"},
    };
    for (const Case& c : cases) {
        sim::SetHttpsGetAnswer(c.answer);
        // Shows the result directly, without token or message, since only the wording matters
        // here.
        ShowUpdateResult(ReadUpdateManifest());
        EXPECT_EQ(Messages().back(), c.line);
    }
    // Holds for the failed request too: an error is logged and never interrupts the user with a
    // box.
    EXPECT_TRUE(sim::ShownBoxes().empty());
}

TEST_F(UpdateCheckTest, TwoPressesGiveTwoResultsAndAResultThatCannotBePostedIsDropped) {
    sim::SetHttpsGetAnswer(Answer("{\"versao\":\"2.2.2\"}"));
    StartUpdateCheck();
    StartUpdateCheck();
    ASSERT_TRUE(sim::WaitForPostedMessages(2));
    std::uintptr_t lastToken = 0;
    for (const auto& [message, token] : sim::TakePostedMessages()) {
        ReceiveUpdateResult(token);
        // The larger token is kept, so the check does not depend on the order in which the two
        // results were posted.
        lastToken = std::max(lastToken, token);
    }
    EXPECT_EQ(Count(L"Consulta concluida: nenhuma versao mais recente publicada (remota: 2.2.2)."), 2u);
    sim::RefusePostedMessages(true);
    // FetchUpdateManifest has finished posting when it returns, so no wait is needed. The refused
    // attempt still uses up a token.
    FetchUpdateManifest();
    EXPECT_TRUE(sim::TakePostedMessages().empty());
    sim::RefusePostedMessages(false);
    FetchUpdateManifest();
    const auto posted = sim::TakePostedMessages();
    ASSERT_EQ(posted.size(), 1u);
    // Tokens count up: the one in between named the result that could not be posted.
    ASSERT_EQ(posted[0].second, lastToken + 2);
    // If the last token was 2, the refused result had 3 and the next has 4. Number 3 must be gone,
    // because no message will ever come to collect it, while 4 is still waiting.
    EXPECT_FALSE(TakeUpdateResult(lastToken + 1).has_value());
    EXPECT_TRUE(TakeUpdateResult(posted[0].second).has_value());
}

TEST_F(UpdateCheckTest, AMessageFromElsewhereNamesNoResultAndChangesNothing) {
    sim::SetHttpsGetAnswer(Answer("{\"versao\":\"99.0.1\"}"));
    StartUpdateCheck();
    ASSERT_TRUE(sim::WaitForPostedMessages(1));
    const std::uintptr_t token = sim::TakePostedMessages().at(0).second;
    // What another program might post: nothing, a guess, a wild address, and the
    // address of a real record (which the window once would have freed).
    auto record = std::make_unique<UpdateCheckResult>(UpdateCheckResult{true, L"9.9.9", L""});
    // Counted after the opening line of StartUpdateCheck, so any further line comes from a
    // received message.
    const std::size_t linesBefore = Messages().size();
    for (const std::uintptr_t foreign : {std::uintptr_t{0}, token + 1, std::uintptr_t{0x4141414141414141},
                                         reinterpret_cast<std::uintptr_t>(record.get())}) {
        ReceiveUpdateResult(foreign);
        EXPECT_EQ(Messages().size(), linesBefore) << foreign;
    }
    EXPECT_TRUE(sim::ShownBoxes().empty());
    // The address was treated as a mere number: the record is unchanged and still belongs to the
    // unique_ptr, which frees it.
    EXPECT_EQ(record->remoteVersion, L"9.9.9");

    // The unknown tokens must not have used up or discarded the waiting result; its own token
    // still finds it.
    ReceiveUpdateResult(token);
    EXPECT_EQ(Messages().back(), L"Nova versao disponivel: 99.0.1");
    EXPECT_EQ(sim::ShownBoxes().size(), 1u);
    ReceiveUpdateResult(token);  // a result is shown once
    EXPECT_EQ(Messages().size(), linesBefore + 1);
    EXPECT_EQ(sim::ShownBoxes().size(), 1u);
}

TEST_F(UpdateCheckTest, AResultWhoseMessageNeverArrivesIsFreedAtShutDown) {
    sim::SetHttpsGetAnswer(Answer("{\"versao\":\"2.2.2\"}"));
    FetchUpdateManifest();
    // Taking the message without handing it to ReceiveUpdateResult leaves the result stored with
    // nobody to collect it.
    const auto posted = sim::TakePostedMessages();
    ASSERT_EQ(posted.size(), 1u);
    DropUpdateResults();
    EXPECT_FALSE(TakeUpdateResult(posted[0].second).has_value());
    const std::size_t linesBefore = Messages().size();
    // A message that arrives after the results were dropped finds nothing under its token, and
    // must not log anything.
    ReceiveUpdateResult(posted[0].second);
    EXPECT_EQ(Messages().size(), linesBefore);
}
