/*
 * Follows a notice from text to HTTPS request. ComposeWebhookPost is called directly to see which
 * addresses it accepts and which bytes it builds, and EscapeWebhookText gets nearly the whole byte
 * range at once. The NotifyDiscord tests fill the webhook box and set the clock before the call,
 * then wait for the posts, because workers send them after the call has returned.
 */
#include "notify/discord_webhook.h"

#include "base/control_ids.h"
#include "sim_fixture.h"

namespace {

// Hour, minute and second have one digit each, so a missing leading zero would show in 08:05:09,
// and day 25 cannot pass for a month if the order were swapped.
const os::CivilTime kChristmas{2025, 12, 25, 8, 5, 9, 0};
// A webhook's token tells capitals from small letters.
const std::wstring kWebhook = L"https://discord.com/api/webhooks/123456/AbC-dEf_9";

}  // namespace

TEST(ComposeWebhookPost, AcceptsOnlyCompleteDiscordWebhookAddresses) {
    struct Case {
        std::wstring box;
        bool sent;
    };
    // The addresses ending in 12345 and 1234 differ by one character and neither has a token, so
    // they pin the shortest accepted address. Blanks around an address are cut off, while the host
    // must match in lower case.
    const Case cases[] = {
        {kWebhook, true},
        {L"  " + kWebhook + L"\r\n", true},
        {L"https://discord.com/api/webhooks/12345", true},
        {L"https://discord.com/api/webhooks/1234", false},
        {L"https://discord.com/api/webhooks/", false},
        {L"", false},
        {L" \t ", false},
        {L"https://Discord.com/api/webhooks/123456/abcdef", false},
        {L"http://discord.com/api/webhooks/123456/abcdef", false},
        {kWebhook + L"?thread_id=9", false},
        {kWebhook + L"#x", false},
        {kWebhook + L"~x", true},  // only a query or a fragment is refused
        {L"https://discord.com.evil.example/api/webhooks/123456/abcdef", false},
    };
    for (const Case& c : cases) {
        WebhookPost post;
        EXPECT_EQ(ComposeWebhookPost(c.box, L"x", kChristmas, post), c.sent) << ToUtf8(c.box);
        if (c.sent) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(post.path.rfind(L"/api/webhooks/", 0), 0u);
        }
    }
}

TEST(ComposeWebhookPost, BuildsTheExactBodyFromEscapedUtf8) {
    WebhookPost post;
    ASSERT_TRUE(ComposeWebhookPost(kWebhook, L"VRQ: possivel falha detectada. Confira manualmente.", kChristmas, post));
    EXPECT_EQ(post.path, L"/api/webhooks/123456/AbC-dEf_9");
    EXPECT_EQ(post.body,
              "{\"content\":\"VRQ | VRQ: possivel falha detectada. Confira manualmente. | 25/12/2025 08:05:09\"}");

    // LF turns into a backslash and an n, while tab and CR vanish without a blank in their place:
    // d, tab, e, CR, f becomes def.
    ASSERT_TRUE(ComposeWebhookPost(kWebhook, L"a\"b\\c\nd\te\rf S\u00E3o", kChristmas, post));
    EXPECT_EQ(post.body, "{\"content\":\"VRQ | a\\\"b\\\\c\\ndef S\xC3\xA3o | 25/12/2025 08:05:09\"}");
}

TEST(EscapeWebhookText, DropsControlBytesButKeepsEveryByteFrom32Up) {
    std::string all;
    // Starts at 1, so NUL is left out and the input has 255 bytes.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string escaped = EscapeWebhookText(all);
    EXPECT_EQ(escaped.substr(0, 2), "\\n");          // LF is the only control byte kept
    // 255 bytes less 31 control bytes are 224; the two characters for LF and the backslashes
    // before the quote and the backslash make 228.
    EXPECT_EQ(escaped.size(), 2u + (255 - 31) + 2);  // plus the two escaped characters
    EXPECT_EQ(escaped.find('\t'), std::string::npos);
    EXPECT_EQ(escaped.back(), '\xFF');
}

class NotifyDiscordTest : public SimTest {};

TEST_F(NotifyDiscordTest, PostsToTheWebhookHostWithTheFixedRequestSettings) {
    sim::ControlState(WebhookEdit).text = L" " + kWebhook + L" ";
    sim::SetLocalTime(kChristmas);
    NotifyDiscord(L"Monitoramento iniciado");
    ASSERT_TRUE(sim::WaitForHttpsPosts(1));
    const os::HttpsPost post = sim::HttpsPosts()[0];
    EXPECT_EQ(post.host, L"discord.com");
    EXPECT_EQ(post.port, 443);
    EXPECT_EQ(post.path, L"/api/webhooks/123456/AbC-dEf_9");
    EXPECT_EQ(post.userAgent, L"VRQ/2.3");
    EXPECT_EQ(post.contentType, L"application/json");
    EXPECT_EQ(post.timeoutMs, 3500u);
    EXPECT_EQ(post.body, "{\"content\":\"VRQ | Monitoramento iniciado | 25/12/2025 08:05:09\"}");
}

TEST_F(NotifyDiscordTest, ReturnsAtOnceWhileTheRequestHangsAndEachNoticeHasItsOwnTime) {
    sim::ControlState(WebhookEdit).text = kWebhook;
    sim::HoldHttpsPosts(true);
    sim::SetLocalTime({2025, 12, 25, 8, 5, 9, 0});
    NotifyDiscord(L"um");  // would never return if it waited for the held request
    sim::SetLocalTime({2025, 12, 25, 8, 5, 10, 0});
    NotifyDiscord(L"dois");
    ASSERT_TRUE(sim::WaitForHttpsPosts(2));
    sim::HoldHttpsPosts(false);
    std::vector<std::string> bodies;
    for (const auto& post : sim::HttpsPosts())
        bodies.push_back(post.body);
    // Sorting puts dois before um, whichever was posted first.
    std::sort(bodies.begin(), bodies.end());  // workers may finish in any order
    EXPECT_EQ(bodies[0], "{\"content\":\"VRQ | dois | 25/12/2025 08:05:10\"}");
    EXPECT_EQ(bodies[1], "{\"content\":\"VRQ | um | 25/12/2025 08:05:09\"}");
}

TEST_F(NotifyDiscordTest, NothingIsSentWithoutAWebhookOrWithoutTheBox) {
    NotifyDiscord(L"sem webhook");
    sim::ControlState(WebhookEdit).text = kWebhook;
    sim::ControlState(WebhookEdit).exists = false;
    NotifyDiscord(L"sem caixa");
    sim::ControlState(WebhookEdit).exists = true;
    NotifyDiscord(L"enviado");
    ASSERT_TRUE(sim::WaitForHttpsPosts(1));
    // The two earlier calls left no post: the single one recorded holds the third text.
    ASSERT_EQ(sim::HttpsPosts().size(), 1u);
    EXPECT_NE(sim::HttpsPosts()[0].body.find("enviado"), std::string::npos);
}
