// Windows: a Winsock connection to the server's port and one plain-HTTP GET, on
// a worker of the process's thread pool (the Winsock headers come before windows.h).
#include <winsock2.h>
#include <ws2tcpip.h>

#include "os/server_probe_win.h"

#include <memory>
#include <string>
#include <utility>

namespace os {
namespace {

// How often a wait looks at the stop request.
constexpr DWORD kSliceMs = 100;

// Winsock for the length of one probe.
class WinsockSession {
public:
    WinsockSession() {
        WSADATA data;
        // Only a startup that succeeded may be paired with WSACleanup, so the outcome is kept for
        // the destructor.
        ready_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockSession() {
        if (ready_) WSACleanup();
    }
    // A copy would call WSACleanup a second time for one startup.
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
    bool Ready() const { return ready_; }

private:
    bool ready_ = false;
};

// Closes the socket on every path out.
class OwnedSocket {
public:
    explicit OwnedSocket(SOCKET socket) : socket_(socket) {}
    ~OwnedSocket() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
    }
    // A copy would close the same socket twice.
    OwnedSocket(const OwnedSocket&) = delete;
    OwnedSocket& operator=(const OwnedSocket&) = delete;
    SOCKET Get() const { return socket_; }

private:
    SOCKET socket_;
};

// Owns the linked list GetAddrInfoW allocates; freeing its head frees every node. first stays null
// until a lookup succeeds.
struct AddressList {
    ADDRINFOW* first = nullptr;
    ~AddressList() {
        if (first) FreeAddrInfoW(first);
    }
};

// Failed stands for a socket error and for a requested stop alike; the callers give up on anything
// but Ready.
enum class Wait { Ready, Failed, TimedOut };

// Waits until the socket can be written (or read), in slices that look at the
// stop request; a refused connect shows in Winsock's exception set.
Wait WaitForSocket(SOCKET socket, bool forWriting, ULONGLONG deadline, const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return Wait::TimedOut;
        const ULONGLONG left = deadline - now;
        // With 250 ms left the waits last about 100, 100 and 50 ms, so a stop is noticed within
        // roughly one slice and the last wait ends near the deadline.
        const DWORD slice = left < kSliceMs ? static_cast<DWORD>(left) : kSliceMs;
        // select overwrites the sets it is given, so they are built afresh for each slice.
        fd_set ready;
        fd_set failed;
        FD_ZERO(&ready);
        FD_ZERO(&failed);
        FD_SET(socket, &ready);
        FD_SET(socket, &failed);
        // The second field is in microseconds: 100 ms become 100000, less than a second, so the
        // seconds stay 0.
        timeval limit{0, static_cast<long>(slice) * 1000};
        const int count =
            forWriting ? select(0, nullptr, &ready, &failed, &limit) : select(0, &ready, nullptr, &failed, &limit);
        // Must come before the count is looked at: select also counts sockets in the exception
        // set, so a refused connect would otherwise pass for Ready.
        if (count == SOCKET_ERROR || FD_ISSET(socket, &failed)) return Wait::Failed;
        // A count of 0 means only that this slice ran out; the loop then checks the stop and the
        // deadline again.
        if (count > 0) return Wait::Ready;
    }
    return Wait::Failed;
}

// Leaves the socket non-blocking, which AskForInfo depends on: its send and recv then report
// WSAEWOULDBLOCK instead of blocking beyond the deadline or a stop.
bool Connect(SOCKET socket, const ADDRINFOW& address, std::uint32_t timeoutMs, const std::stop_token& stop) {
    u_long nonBlocking = 1;
    if (ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) return false;
    if (connect(socket, address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0) return true;
    // WSAEWOULDBLOCK says that the connect is under way; any other error is final for this
    // address.
    if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
    if (WaitForSocket(socket, true, GetTickCount64() + timeoutMs, stop) != Wait::Ready) return false;
    // Being writable is not taken as proof of a connection: SO_ERROR gives the outcome of the
    // pending connect, 0 when it succeeded.
    int error = 0;
    int size = sizeof error;
    return getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 && error == 0;
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    // The first call only measures and the second fills. The length is passed explicitly, so no
    // terminator is counted: "é" gives a size of 2.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                            nullptr);
    return bytes;
}

// The whole request: no body, no cookies, nothing about the player.
std::string InfoRequest(const std::wstring& host, std::uint16_t port) {
    std::string request = "GET /info.json HTTP/1.1\r\nHost: ";
    request += Utf8(host);
    request += ":" + std::to_string(port);
    // Connection: close asks the server to hang up after its answer, which lets the read loop end
    // on recv's 0 rather than at the deadline. The empty line ends the headers.
    request += "\r\nUser-Agent: VRQ/2.3\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    return request;
}

// Sends the request and reads what comes back, within the limits; whatever
// happens here, the server was up.
void AskForInfo(SOCKET socket, const std::string& request, std::uint32_t timeoutMs, const std::stop_token& stop) {
    // One deadline covers sending and reading together, however many pieces they take.
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    std::size_t sent = 0;
    while (sent < request.size()) {
        const int n = send(socket, request.data() + sent, static_cast<int>(request.size() - sent), 0);
        if (n > 0) {
            // send may accept only part of the request; the next round goes on from the first
            // unsent byte.
            sent += static_cast<std::size_t>(n);
        } else if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
            if (WaitForSocket(socket, true, deadline, stop) != Wait::Ready) return;
        } else {
            return;
        }
    }
    // The answer is only counted, never kept: each recv overwrites the one before.
    char buffer[1024];
    std::size_t read = 0;
    while (read < kServerProbeAnswerLimit) {
        // Keeps the total within the limit: after 4000 of 4096 bytes the next recv may take 96,
        // not the full 1024.
        const std::size_t room = kServerProbeAnswerLimit - read;
        const int n = recv(socket, buffer, static_cast<int>(room < sizeof buffer ? room : sizeof buffer), 0);
        if (n > 0) {
            read += static_cast<std::size_t>(n);
        } else if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
            if (WaitForSocket(socket, false, deadline, stop) != Wait::Ready) return;
        } else {
            return;  // closed by the server, or reset
        }
    }
}

// All that one probe needs, held on the heap so that it outlives the call that started it. The
// strings are copies, so the caller's may go meanwhile.
struct Probe {
    std::wstring host;
    std::uint16_t port;
    std::uint32_t timeoutMs;
    std::stop_token stop;
    std::promise<ServerProbeAnswer> promise;
};

void CALLBACK RunProbe(PTP_CALLBACK_INSTANCE, void* context) {
    // Takes up the ownership StartServerProbe gave away, so the probe is freed when the callback
    // ends, after its promise is set.
    std::unique_ptr<Probe> probe(static_cast<Probe*>(context));
    probe->promise.set_value(ProbeServer(probe->host, probe->port, probe->timeoutMs, probe->stop));
}

}  // namespace

ServerProbeAnswer ProbeServer(const std::wstring& host, std::uint16_t port, std::uint32_t timeoutMs,
                              std::stop_token stop) {
    // Declared ahead of the address list and the sockets so that it is destroyed after them, while
    // Winsock is still needed to release them.
    const WinsockSession winsock;
    if (!winsock.Ready()) return ServerProbeAnswer::NoAnswer;
    ADDRINFOW hints{};
    // Lets the lookup return both IPv4 and IPv6 addresses.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    AddressList addresses;
    const int resolved = GetAddrInfoW(host.c_str(), std::to_wstring(port).c_str(), &hints, &addresses.first);
    if (resolved == WSAHOST_NOT_FOUND || resolved == WSANO_DATA) return ServerProbeAnswer::NameNotResolved;
    // Any other failure (the resolver busy, the network gone) may pass: ask again later.
    if (resolved != 0) return ServerProbeAnswer::NoAnswer;
    // Tries the addresses in the order the lookup gave until one connects. The socket belongs to
    // the loop body, so continue closes it before the next address is tried.
    for (const ADDRINFOW* address = addresses.first; address && !stop.stop_requested(); address = address->ai_next) {
        const OwnedSocket socket(::socket(address->ai_family, address->ai_socktype, address->ai_protocol));
        if (socket.Get() == INVALID_SOCKET || !Connect(socket.Get(), *address, timeoutMs, stop)) continue;
        AskForInfo(socket.Get(), InfoRequest(host, port), timeoutMs, stop);
        // A stop during the exchange wins over the connection that was made.
        return stop.stop_requested() ? ServerProbeAnswer::NoAnswer : ServerProbeAnswer::Answered;
    }
    return ServerProbeAnswer::NoAnswer;
}

std::future<ServerProbeAnswer> StartServerProbe(const std::wstring& host, std::uint16_t port, std::uint32_t timeoutMs,
                                                std::stop_token stop) {
    auto probe = std::make_unique<Probe>();
    probe->host = host;
    probe->port = port;
    probe->timeoutMs = timeoutMs;
    probe->stop = std::move(stop);
    // Has to be taken before the submission: from then on the worker may finish and free the probe
    // at any moment.
    std::future<ServerProbeAnswer> future = probe->promise.get_future();
    // When the submission is refused, the unique_ptr still owns the probe and frees it on return.
    if (!TrySubmitThreadpoolCallback(RunProbe, probe.get(), nullptr)) return {};
    probe.release();  // the worker owns it now
    return future;
}

}  // namespace os
