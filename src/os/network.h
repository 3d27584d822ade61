// What the system says about the network.
#pragma once

#include <cstdint>
#include <string>

namespace os {

// WinINet's connected-state answer; its flags are not used.
bool IsInternetConnected();

// Whether something accepts a TCP connection on 127.0.0.1:port within the
// time-out (a refused connection answers at once).
bool LoopbackPortAnswers(std::uint16_t port, std::uint32_t timeoutMs);

struct HttpsPost {
    std::wstring host;
    std::uint16_t port;
    std::wstring path;
    std::wstring userAgent;
    std::wstring contentType;
    std::string body;
    std::uint32_t timeoutMs;  // for name resolution, connect, send and receive alike
};

struct HttpsGet {
    std::wstring host;
    std::uint16_t port;
    std::wstring path;
    std::wstring userAgent;
    std::uint32_t timeoutMs;  // for name resolution, connect, send and receive alike
    std::size_t bodyLimit;    // reading stops once this many bytes or more are in
};

struct HttpsGetResult {
    enum class Failure { None, Session, Request, Exchange, Status };
    Failure failure = Failure::None;
    unsigned status = 0;
    std::string body;  // read in chunks of at most 2048 bytes
};

// One synchronous HTTPS GET over TLS 1.2 only; which step failed, or the status
// and the body. May be called from any thread.
HttpsGetResult GetHttps(const HttpsGet& request);

// One synchronous HTTPS POST; waits for the response headers and reads nothing
// of the answer. False on any failure. May be called from any thread.
bool PostHttps(const HttpsPost& request);

}  // namespace os
