// Windows: WinHTTP requests in synchronous mode.
#include "os/network.h"

#include <windows.h>
#include <winhttp.h>

namespace os {
namespace {

// Closes a WinHTTP handle on every path out.
struct HttpHandle {
    HINTERNET handle;
    explicit HttpHandle(HINTERNET h) : handle(h) {}
    ~HttpHandle() {
        if (handle) WinHttpCloseHandle(handle);
    }
    HttpHandle(const HttpHandle&) = delete;
    HttpHandle& operator=(const HttpHandle&) = delete;
    explicit operator bool() const { return handle != nullptr; }
};

}  // namespace

HttpsGetResult GetHttps(const HttpsGet& request) {
    using Failure = HttpsGetResult::Failure;
    HttpsGetResult result;
    HttpHandle session(WinHttpOpen(request.userAgent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                   WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return HttpsGetResult{Failure::Session, 0, {}};
    const int timeout = static_cast<int>(request.timeoutMs);
    WinHttpSetTimeouts(session.handle, timeout, timeout, timeout, timeout);
    DWORD responseTimeout = request.timeoutMs;
    WinHttpSetOption(session.handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout, sizeof responseTimeout);
    HttpHandle connection(WinHttpConnect(session.handle, request.host.c_str(), request.port, 0));
    if (!connection) return HttpsGetResult{Failure::Request, 0, {}};
    HttpHandle httpRequest(WinHttpOpenRequest(connection.handle, L"GET", request.path.c_str(), nullptr,
                                              WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    if (!httpRequest) return HttpsGetResult{Failure::Request, 0, {}};
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
    WinHttpSetOption(httpRequest.handle, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
    if (!WinHttpSendRequest(httpRequest.handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(httpRequest.handle, nullptr))
        return HttpsGetResult{Failure::Exchange, 0, {}};
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(httpRequest.handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return HttpsGetResult{Failure::Status, 0, {}};
    result.status = status;
    char chunk[2048];
    while (result.body.size() < request.bodyLimit) {
        DWORD read = 0;
        if (!WinHttpReadData(httpRequest.handle, chunk, sizeof chunk, &read) || read == 0) break;
        result.body.append(chunk, read);
    }
    return result;
}

bool PostHttps(const HttpsPost& request) {
    HttpHandle session(WinHttpOpen(request.userAgent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                   WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return false;
    const int timeout = static_cast<int>(request.timeoutMs);
    WinHttpSetTimeouts(session.handle, timeout, timeout, timeout, timeout);
    // The receive time-out alone does not bound the wait for the response
    // headers everywhere; this option does.
    DWORD responseTimeout = request.timeoutMs;
    WinHttpSetOption(session.handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout, sizeof responseTimeout);
    HttpHandle connection(WinHttpConnect(session.handle, request.host.c_str(), request.port, 0));
    if (!connection) return false;
    HttpHandle httpRequest(WinHttpOpenRequest(connection.handle, L"POST", request.path.c_str(), nullptr,
                                              WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    if (!httpRequest) return false;
    const std::wstring header = L"Content-Type: " + request.contentType + L"\r\n";
    const DWORD length = static_cast<DWORD>(request.body.size());
    if (!WinHttpSendRequest(httpRequest.handle, header.c_str(), static_cast<DWORD>(-1L),
                            const_cast<char*>(request.body.data()), length, length, 0))
        return false;
    return WinHttpReceiveResponse(httpRequest.handle, nullptr) != FALSE;
}

}  // namespace os
