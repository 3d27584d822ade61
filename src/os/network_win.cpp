// Windows: WinHTTP requests in synchronous mode.
#include "os/network.h"

#include <windows.h>
#include <winhttp.h>

namespace os {
namespace {

// Closes a WinHTTP handle on every path out.
struct HttpHandle {
    // Null means there is nothing to close. WinHTTP returns null on failure, so a failed step can
    // be stored here like a successful one.
    HINTERNET handle = nullptr;
    HttpHandle() = default;
    ~HttpHandle() {
        if (handle) WinHttpCloseHandle(handle);
    }
    HttpHandle(const HttpHandle&) = delete;
    HttpHandle& operator=(const HttpHandle&) = delete;
    explicit operator bool() const { return handle != nullptr; }
};

// The handles of one exchange, closed request first, session last.
struct SecureRequest {
    // The order of declaration sets the order of closing, because C++ destroys members from last
    // to first. Keep the request below the connection and the connection below the session.
    HttpHandle session;
    HttpHandle connection;
    HttpHandle request;
};

// GetHttps asks for Tls12Only; PostHttps leaves the choice of protocol to the system.
enum class TlsProtocols { SystemDefault, Tls12Only };

// Opens a session with one time-out for every step, its connection to the host
// and a secure request of the verb; Failure::Session or Failure::Request names
// the step that failed.
HttpsGetResult::Failure OpenSecureRequest(SecureRequest& opened, const wchar_t* verb, const std::wstring& host,
                                          std::uint16_t port, const std::wstring& path, const std::wstring& userAgent,
                                          std::uint32_t timeoutMs, TlsProtocols protocols) {
    using Failure = HttpsGetResult::Failure;
    // The final 0 leaves out the asynchronous flag, so each later call returns only when its step
    // has finished or failed. Every handle goes straight into the caller's struct, which closes it
    // after an early return too.
    opened.session.handle = WinHttpOpen(userAgent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                        WINHTTP_NO_PROXY_BYPASS, 0);
    if (!opened.session) return Failure::Session;
    // The limit applies to each step separately: 5000 allows five seconds for connecting and
    // another five for sending, not five for the whole exchange.
    const int timeout = static_cast<int>(timeoutMs);
    WinHttpSetTimeouts(opened.session.handle, timeout, timeout, timeout, timeout);
    // The receive time-out alone does not bound the wait for the response
    // headers everywhere; this option does.
    DWORD responseTimeout = timeoutMs;
    WinHttpSetOption(opened.session.handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout,
                     sizeof responseTimeout);
    // This contacts nobody yet. The host is first reached when the request is sent, so in GetHttps
    // an unreachable host shows up as Failure::Exchange, not Failure::Request.
    opened.connection.handle = WinHttpConnect(opened.session.handle, host.c_str(), port, 0);
    if (!opened.connection) return Failure::Request;
    opened.request.handle = WinHttpOpenRequest(opened.connection.handle, verb, path.c_str(), nullptr,
                                               WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
    if (!opened.request) return Failure::Request;
    // Must come before the request is sent, since the TLS handshake takes place during sending.
    if (protocols == TlsProtocols::Tls12Only) {
        DWORD tls12 = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
        WinHttpSetOption(opened.request.handle, WINHTTP_OPTION_SECURE_PROTOCOLS, &tls12, sizeof tls12);
    }
    return Failure::None;
}

}  // namespace

// The status is handed back without being judged: a 404 arrives with Failure::None and its body,
// so callers must look at both fields.
HttpsGetResult GetHttps(const HttpsGet& request) {
    HttpsGetResult result;
    SecureRequest opened;
    result.failure = OpenSecureRequest(opened, L"GET", request.host, request.port, request.path, request.userAgent,
                                       request.timeoutMs, TlsProtocols::Tls12Only);
    if (result.failure != HttpsGetResult::Failure::None) return result;
    if (!WinHttpSendRequest(opened.request.handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                            0) ||
        !WinHttpReceiveResponse(opened.request.handle, nullptr))
        return HttpsGetResult{HttpsGetResult::Failure::Exchange, 0, {}};
    // The number flag makes WinHTTP write the status as a DWORD instead of text, so size must be
    // that of a DWORD.
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(opened.request.handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return HttpsGetResult{HttpsGetResult::Failure::Status, 0, {}};
    result.status = status;
    char chunk[2048];
    // The limit is tested before a read, not within it, so the body can end up longer. With a
    // limit of 3000, a first full chunk gives 2048 bytes and a second one 4096, where the loop
    // stops. A limit of 0 reads nothing.
    while (result.body.size() < request.bodyLimit) {
        DWORD read = 0;
        if (!WinHttpReadData(opened.request.handle, chunk, sizeof chunk, &read) || read == 0) break;
        result.body.append(chunk, read);
    }
    return result;
}

// True means that response headers came back, whatever their status code.
bool PostHttps(const HttpsPost& request) {
    SecureRequest opened;
    if (OpenSecureRequest(opened, L"POST", request.host, request.port, request.path, request.userAgent,
                          request.timeoutMs, TlsProtocols::SystemDefault) != HttpsGetResult::Failure::None)
        return false;
    const std::wstring header = L"Content-Type: " + request.contentType + L"\r\n";
    const DWORD length = static_cast<DWORD>(request.body.size());
    // The length of -1 lets WinHTTP measure the null-terminated header itself. The body length is
    // passed twice, as the part sent with this call and as the total, because no further data is
    // written afterwards.
    if (!WinHttpSendRequest(opened.request.handle, header.c_str(), static_cast<DWORD>(-1L),
                            const_cast<char*>(request.body.data()), length, length, 0))
        return false;
    return WinHttpReceiveResponse(opened.request.handle, nullptr) != FALSE;
}

}  // namespace os
