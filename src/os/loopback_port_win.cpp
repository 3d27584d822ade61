// Windows: a Winsock connection attempt to a loopback port (its header must come before windows.h).
#include <winsock2.h>
#include <ws2tcpip.h>

#include "os/network.h"

namespace os {
namespace {

// Winsock for the length of one question; closes the socket on every path out.
class LoopbackSocket {
public:
    LoopbackSocket() {
        WSADATA data;
        ready_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        if (ready_) socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    }
    ~LoopbackSocket() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
        if (ready_) WSACleanup();
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;
    SOCKET Get() const { return socket_; }

private:
    bool ready_ = false;
    SOCKET socket_ = INVALID_SOCKET;
};

}  // namespace

bool LoopbackPortAnswers(std::uint16_t port, std::uint32_t timeoutMs) {
    LoopbackSocket s;
    if (s.Get() == INVALID_SOCKET) return false;
    u_long nonBlocking = 1;
    if (ioctlsocket(s.Get(), FIONBIO, &nonBlocking) != 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
    // Winsock reports a refused non-blocking connect in the exception set, not as writable.
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s.Get(), &writable);
    FD_SET(s.Get(), &failed);
    timeval limit{static_cast<long>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000) * 1000};
    if (select(0, nullptr, &writable, &failed, &limit) <= 0) return false;
    return FD_ISSET(s.Get(), &writable) && !FD_ISSET(s.Get(), &failed);
}

}  // namespace os
