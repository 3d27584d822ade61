// What the system says about the network.
#pragma once

#include <cstdint>
#include <string>

namespace os {

// WinINet's connected-state answer; its flags are not used.
bool IsInternetConnected();

struct HttpsPost {
    std::wstring host;
    std::uint16_t port;
    std::wstring path;
    std::wstring userAgent;
    std::wstring contentType;
    std::string body;
    std::uint32_t timeoutMs;  // for name resolution, connect, send and receive alike
};

// One synchronous HTTPS POST; waits for the response headers and reads nothing
// of the answer. False on any failure. May be called from any thread.
bool PostHttps(const HttpsPost& request);

}  // namespace os
