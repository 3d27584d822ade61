/*
 * Turns a line of text into a JSON message for a Discord webhook and posts it over HTTPS without
 * holding up the caller. NotifyDiscord reads the box and the clock on the calling thread, and
 * ComposeWebhookPost checks the URL and builds the body there. The worker therefore touches no
 * control and shares no state: it owns the finished WebhookPost.
 */
#include "notify/discord_webhook.h"

#include <cwchar>
#include <system_error>
#include <thread>

#include "base/control_ids.h"
#include "base/text.h"
#include "os/controls.h"
#include "os/network.h"

#ifndef VRQ_WEBHOOK_HOST
#define VRQ_WEBHOOK_HOST L"discord.com"
#endif

namespace {

// Both the accepted URL prefix and the host connected to come from this constant, so a build that
// changes the host changes them together.
constexpr wchar_t kHost[] = VRQ_WEBHOOK_HOST;

std::wstring WebhookOrigin() { return std::wstring(L"https://") + kHost; }

void SendWebhookPost(const WebhookPost& post) {
    os::PostHttps(os::HttpsPost{kHost, 443, post.path, L"VRQ/2.3", L"application/json", post.body, 3500});
}

}  // namespace

std::wstring WebhookUrlPrefix() { return WebhookOrigin() + L"/api/webhooks/"; }

std::string EscapeWebhookText(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        // Where char is signed, the bytes of a non-ASCII letter are negative and would fail the
        // test against 32: "é" is C3 A9, and C3 would read as -61.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte >= 32) {
            out += c;
        }
    }
    return out;
}

bool ComposeWebhookPost(const std::wstring& webhookText, const std::wstring& text, const os::CivilTime& t,
                        WebhookPost& post) {
    const std::wstring url = TrimText(webhookText);
    const std::wstring prefix = WebhookUrlPrefix();
    // At least five characters must follow the prefix. With discord.com the prefix has 33, so a
    // URL under 38 is refused.
    if (url.compare(0, prefix.size(), prefix) != 0 || url.size() < prefix.size() + 5) return false;
    // Only the origin is cut off, so the path keeps its leading slash: "/api/webhooks/...".
    const std::wstring path = url.substr(WebhookOrigin().size());
    if (path.find_first_of(L"?#") != std::wstring::npos) return false;
    wchar_t stamp[32];
    std::swprintf(stamp, 32, L"%02d/%02d/%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute, t.second);
    const std::wstring content = L"VRQ | " + text + L" | " + stamp;
    post.path = path;
    // Escaping comes after the UTF-8 conversion, and covers the caller's text, so a quote in it
    // cannot end the JSON string early.
    post.body = "{\"content\":\"" + EscapeWebhookText(ToUtf8(content)) + "\"}";
    return true;
}

void NotifyDiscord(const std::wstring& text) {
    if (!os::ControlExists(WebhookEdit)) return;
    WebhookPost post;
    if (!ComposeWebhookPost(os::ReadControlText(WebhookEdit), text, os::LocalTime(), post)) return;
    try {
        std::thread(SendWebhookPost, std::move(post)).detach();
    } catch (const std::system_error&) {
        // No worker could be started: the notice is dropped.
    }
}
