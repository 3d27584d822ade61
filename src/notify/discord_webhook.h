// Fire-and-forget notices to the Discord webhook typed into WebhookEdit.
#pragma once

#include <string>

#include "os/clock.h"

// The job one worker thread owns: the request path and the finished body.
struct WebhookPost {
    std::wstring path;
    std::string body;
};

// Sends "VRQ | text | dd/mm/yyyy hh:mm:ss" on a detached worker; does nothing
// without an acceptable webhook. Never waits for the network.
void NotifyDiscord(const std::wstring& text);

// "https://" + the build's webhook host + "/api/webhooks/": the start of every
// webhook URL the program accepts.
std::wstring WebhookUrlPrefix();

// Fills the webhook's post for this text at this local time; false when the
// box holds no acceptable webhook URL.
bool ComposeWebhookPost(const std::wstring& webhookText, const std::wstring& text, const os::CivilTime& localTime,
                        WebhookPost& post);
// JSON string escaping on UTF-8 bytes: quote and backslash escaped, LF as \n,
// other control bytes dropped, everything else copied.
std::string EscapeWebhookText(const std::string& utf8);
