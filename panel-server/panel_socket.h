// The few socket calls vrq-panel makes, alike on Winsock and on POSIX. Every
// socket is non-blocking; a call that would wait says so instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

using PanelSocket = std::uintptr_t;
inline constexpr PanelSocket kNoSocket = UINTPTR_MAX;

// A listening socket on 127.0.0.1:port that no other socket may share, with
// the system's longest backlog. kNoSocket when the port cannot be bound.
PanelSocket ListenOnLoopback(std::uint16_t port);

// The next waiting connection, or kNoSocket when none is waiting.
PanelSocket AcceptConnection(PanelSocket listener);

enum class SocketIo {
    Moved,       // at least one byte
    WouldBlock,  // nothing to read, or no room to send, for now
    Ended,       // the peer closed its side, or the connection failed
};

SocketIo Receive(PanelSocket socket, std::span<char> buffer, std::size_t& received);
SocketIo Send(PanelSocket socket, std::span<const char> bytes, std::size_t& sent);

// Sends a FIN after what was sent; receiving goes on.
void ShutdownSending(PanelSocket socket);
void CloseSocket(PanelSocket socket);

struct SocketWait {
    PanelSocket socket;
    bool forSending;  // otherwise for receiving (or a connection, on a listener)
    bool ready;       // set by WaitForSockets: the call waited for will not block, or the socket has ended
};

// Waits at most timeoutMs (forever when negative) for one of the sockets to be
// ready. False when the wait itself fails.
bool WaitForSockets(std::span<SocketWait> waits, int timeoutMs);
