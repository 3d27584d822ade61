/*
 * Implements the panel's socket calls once, over two sets of small platform helpers, Winsock's and
 * POSIX's, chosen at compile time. ListenOnLoopback yields a non-blocking listener,
 * AcceptConnection takes connections from it, and WaitForSockets tells which sockets can go on.
 * Receive and Send fold the system's result into Moved, WouldBlock or Ended, and repeat an
 * interrupted call at once, so that callers need not know of it. The caller owns each socket it is
 * given and ends it with CloseSocket.
 */
#include "panel_socket.h"

#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
using SystemSocket = SOCKET;
using PollEntry = WSAPOLLFD;
constexpr int kSendFlags = 0;
constexpr int kShutdownSending = SD_SEND;
// A socket from accept takes the listening socket's properties, its
// non-blocking mode included; setting it again would cost a call per connection.
constexpr bool kAcceptedSocketsAreNonBlocking = true;

bool SetNonBlocking(SystemSocket sock) {
    u_long yes = 1;
    return ioctlsocket(sock, FIONBIO, &yes) == 0;
}

bool LastCallWouldBlock() { return WSAGetLastError() == WSAEWOULDBLOCK; }
bool LastCallInterrupted() { return WSAGetLastError() == WSAEINTR; }
void CloseSystemSocket(SystemSocket sock) { closesocket(sock); }
int PollEntries(PollEntry* entries, std::size_t count, int timeoutMs) {
    return WSAPoll(entries, static_cast<ULONG>(count), timeoutMs);
}

// Winsock needs starting once per process; the panel never stops it.
bool StartSockets() {
    // The initialiser of a local static runs once, even when two threads arrive together. A
    // failure is kept too: later calls return false without another try.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// Without this Windows lets another socket bind the same port (SO_REUSEADDR)
// and take the panel's requests.
void ExclusivePortOptions(SystemSocket sock) {
    BOOL yes = TRUE;
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
}
#else
using SystemSocket = int;
using PollEntry = pollfd;
constexpr int kSendFlags = MSG_NOSIGNAL;  // a peer gone away is an Ended answer, not SIGPIPE
constexpr int kShutdownSending = SHUT_WR;
constexpr bool kAcceptedSocketsAreNonBlocking = false;  // Linux's accept does not pass O_NONBLOCK on

bool SetNonBlocking(SystemSocket sock) {
    // F_SETFL replaces the whole set of flags, so the present ones are read first and kept.
    const int flags = fcntl(sock, F_GETFL);
    return flags >= 0 && fcntl(sock, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool LastCallWouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }
bool LastCallInterrupted() { return errno == EINTR; }
void CloseSystemSocket(SystemSocket sock) { close(sock); }
int PollEntries(PollEntry* entries, std::size_t count, int timeoutMs) {
    return poll(entries, static_cast<nfds_t>(count), timeoutMs);
}
bool StartSockets() { return true; }

// SO_REUSEADDR only skips TIME_WAIT here; it never lets a second listener in.
void ExclusivePortOptions(SystemSocket sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}
#endif

// UINTPTR_MAX cast to the system's type is INVALID_SOCKET on Winsock and -1 on POSIX, which is
// what socket and accept return on failure.
constexpr SystemSocket kNoSystemSocket = static_cast<SystemSocket>(kNoSocket);

SystemSocket System(PanelSocket sock) { return static_cast<SystemSocket>(sock); }
PanelSocket Panel(SystemSocket sock) { return sock == kNoSystemSocket ? kNoSocket : static_cast<PanelSocket>(sock); }

}  // namespace

PanelSocket ListenOnLoopback(std::uint16_t port) {
    if (!StartSockets()) return kNoSocket;
    const SystemSocket sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (sock == kNoSystemSocket) return kNoSocket;
    // Set before bind, because bind is where the system decides whether the port may be taken.
    ExclusivePortOptions(sock);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Bound to the loopback address alone, the port cannot be reached from other machines;
    // INADDR_ANY would open it to them.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Non-blocking mode comes before listen, so on Windows each accepted socket inherits it. Until
    // Panel hands the socket out it belongs to this function, so a failed step closes it.
    if (!SetNonBlocking(sock) || bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(sock, SOMAXCONN) != 0) {
        CloseSystemSocket(sock);
        return kNoSocket;
    }
    return Panel(sock);
}

PanelSocket AcceptConnection(PanelSocket listener) {
    for (;;) {
        const SystemSocket sock = accept(System(listener), nullptr, nullptr);
        if (sock == kNoSystemSocket) {
            if (LastCallInterrupted()) continue;
            return kNoSocket;
        }
        // A connection that cannot be made non-blocking is dropped and the next one tried: kept,
        // it could stall its caller in Receive or Send.
        if (kAcceptedSocketsAreNonBlocking || SetNonBlocking(sock)) return Panel(sock);
        CloseSystemSocket(sock);
    }
}

SocketIo Receive(PanelSocket sock, std::span<char> buffer, std::size_t& received) {
    for (;;) {
        // The buffer must have room: a read of zero bytes returns 0, which below counts as the
        // peer's end. received is written only with Moved.
        const auto count = recv(System(sock), buffer.data(), static_cast<int>(buffer.size()), 0);
        if (count > 0) {
            received = static_cast<std::size_t>(count);
            return SocketIo::Moved;
        }
        if (count < 0 && LastCallInterrupted()) continue;
        return count < 0 && LastCallWouldBlock() ? SocketIo::WouldBlock : SocketIo::Ended;
    }
}

SocketIo Send(PanelSocket sock, std::span<const char> bytes, std::size_t& sent) {
    for (;;) {
        // The system may take fewer bytes than offered: of 1000 bytes it may accept 600, so sent
        // is 600 and the caller has to offer the other 400 again.
        const auto count = send(System(sock), bytes.data(), static_cast<int>(bytes.size()), kSendFlags);
        if (count > 0) {
            sent = static_cast<std::size_t>(count);
            return SocketIo::Moved;
        }
        if (count < 0 && LastCallInterrupted()) continue;
        return count < 0 && LastCallWouldBlock() ? SocketIo::WouldBlock : SocketIo::Ended;
    }
}

void ShutdownSending(PanelSocket sock) { shutdown(System(sock), kShutdownSending); }

void CloseSocket(PanelSocket sock) { CloseSystemSocket(System(sock)); }

bool WaitForSockets(std::span<SocketWait> waits, int timeoutMs) {
    std::vector<PollEntry> entries(waits.size());
    for (std::size_t i = 0; i < waits.size(); ++i) {
        entries[i].fd = System(waits[i].socket);
        entries[i].events = waits[i].forSending ? POLLOUT : POLLIN;
    }
    int count;
    do {
        count = PollEntries(entries.data(), entries.size(), timeoutMs);
    } while (count < 0 && LastCallInterrupted());
    // A timeout is no failure: count is 0, the loop below clears every ready flag and the result
    // is true.
    if (count < 0) return false;
    // Any returned event counts, POLLERR and POLLHUP included, so a broken socket is ready as well
    // and its next Receive or Send can report Ended.
    for (std::size_t i = 0; i < waits.size(); ++i)
        waits[i].ready = entries[i].revents != 0;
    return true;
}
