// vrq-panel's HTTP server: one thread over non-blocking sockets, so that no
// client, however slow or idle, holds up another. Every connection has one
// deadline for what it is doing: its request head must arrive within
// kRequestTime of the connection or of its previous answer, and each answer be
// taken within kRequestTime; past it a connection is closed (with a 408 when
// part of a request had come).
#include "panel_http.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "panel_request.h"
#include "panel_routes.h"
#include "panel_socket.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRequestTime = std::chrono::seconds(3);
// After a closing answer, what the client still sends is read and dropped for
// this long, so that it gets the answer rather than a reset.
constexpr auto kLingerTime = std::chrono::seconds(2);
// Far more than a browser opens. A new connection beyond it takes the place
// of the one nearest its deadline, so a flood of them cannot shut the page out.
constexpr std::size_t kMaxConnections = 256;
// Taken from the backlog per turn, so that new connections cannot hold up open ones.
constexpr int kAcceptsPerTurn = 64;
constexpr int kDrainsPerTurn = 16;

enum class Phase { Reading, Writing, Lingering, Closed };

struct Connection {
    PanelSocket socket = kNoSocket;
    Phase phase = Phase::Reading;
    Clock::time_point deadline;
    std::string received;  // never more than kMaxRequestHead + 1 bytes
    HeadScan scan;
    std::string answer;
    std::size_t sent = 0;
    bool closing = false;  // after this answer
};

void Close(Connection& connection) {
    CloseSocket(connection.socket);
    connection.phase = Phase::Closed;
}

void AwaitRequest(Connection& connection, Clock::time_point now) {
    connection.phase = Phase::Reading;
    connection.deadline = now + kRequestTime;
}

// The answer to HEAD is the same without its body, which the client does not read.
void StartAnswer(Connection& connection, const PanelAnswer& answer, bool closing, bool withBody,
                 Clock::time_point now) {
    connection.answer = AnswerHead(answer, closing);
    if (withBody) connection.answer.append(answer.body);
    connection.sent = 0;
    connection.closing = closing;
    connection.phase = Phase::Writing;
    connection.deadline = now + kRequestTime;
}

void Refuse(Connection& connection, int status, Clock::time_point now) {
    StartAnswer(connection, RefusalAnswer(status), true, true, now);
}

// Answers the request head at the start of what was received, if one is there
// whole (or has already broken a limit). False while it has not all come.
bool TakeRequest(Connection& connection, std::uint16_t port, Clock::time_point now) {
    const HeadEnd end = ScanRequestHead(connection.received, connection.scan);
    if (end.refusal) {
        Refuse(connection, end.refusal, now);
        return true;
    }
    if (!end.length) return false;
    const std::string head = connection.received.substr(0, end.length);
    connection.received.erase(0, end.length);
    connection.scan = {};
    const PanelRequest request = ParseRequestHead(head);
    if (request.refusal)
        Refuse(connection, request.refusal, now);
    else
        StartAnswer(connection, AnswerPanelRequest(request.method, request.target, request.hosts, port),
                    !request.keepAlive, request.method != "HEAD", now);
    return true;
}

// True once the whole answer is out and the connection waits for its next request.
bool SendAnswer(Connection& connection, Clock::time_point now) {
    while (connection.sent < connection.answer.size()) {
        std::size_t sent = 0;
        const SocketIo io = Send(connection.socket, std::span(connection.answer).subspan(connection.sent), sent);
        if (io == SocketIo::WouldBlock) return false;
        if (io == SocketIo::Ended) {
            Close(connection);
            return false;
        }
        connection.sent += sent;
    }
    connection.answer = {};
    if (!connection.closing) {
        AwaitRequest(connection, now);
        return true;
    }
    ShutdownSending(connection.socket);
    connection.phase = Phase::Lingering;
    connection.deadline = now + kLingerTime;
    return false;
}

// Moves a connection on as far as it goes without waiting: requests that have
// come (one after another when they came together) and their answers.
void Progress(Connection& connection, std::uint16_t port, Clock::time_point now) {
    for (;;) {
        if (connection.phase == Phase::Reading && !TakeRequest(connection, port, now)) return;
        if (connection.phase != Phase::Writing || !SendAnswer(connection, now)) return;
    }
}

void ReceiveRequest(Connection& connection) {
    const std::size_t had = connection.received.size();
    connection.received.resize(kMaxRequestHead + 1);
    std::size_t count = 0;
    const SocketIo io = Receive(connection.socket, std::span(connection.received).subspan(had), count);
    connection.received.resize(had + (io == SocketIo::Moved ? count : 0));
    if (io == SocketIo::Ended) Close(connection);
}

void Drain(Connection& connection) {
    std::array<char, 4096> discarded;
    for (int turn = 0; turn < kDrainsPerTurn; ++turn) {
        std::size_t count = 0;
        const SocketIo io = Receive(connection.socket, discarded, count);
        if (io == SocketIo::WouldBlock) return;
        if (io == SocketIo::Ended) {
            Close(connection);
            return;
        }
    }
}

void Serve(Connection& connection, std::uint16_t port, Clock::time_point now) {
    if (connection.phase == Phase::Lingering) return Drain(connection);
    if (connection.phase == Phase::Reading) ReceiveRequest(connection);
    Progress(connection, port, now);
}

void Expire(Connection& connection, std::uint16_t port, Clock::time_point now) {
    if (connection.phase == Phase::Closed || now < connection.deadline) return;
    if (connection.phase != Phase::Reading || connection.received.empty()) return Close(connection);
    connection.received.clear();
    Refuse(connection, 408, now);
    Progress(connection, port, now);
}

void AcceptNew(PanelSocket listener, std::vector<Connection>& connections, Clock::time_point now) {
    for (int turn = 0; turn < kAcceptsPerTurn; ++turn) {
        const PanelSocket socket = AcceptConnection(listener);
        if (socket == kNoSocket) return;
        if (connections.size() >= kMaxConnections) {
            const auto nearest =
                std::min_element(connections.begin(), connections.end(),
                                 [](const Connection& a, const Connection& b) { return a.deadline < b.deadline; });
            CloseSocket(nearest->socket);
            connections.erase(nearest);
        }
        Connection& connection = connections.emplace_back();
        connection.socket = socket;
        AwaitRequest(connection, now);
    }
}

// Until the nearest deadline, rounded up; forever when nothing is open.
int WaitTime(const std::vector<Connection>& connections) {
    if (connections.empty()) return -1;
    Clock::time_point nearest = connections.front().deadline;
    for (const Connection& connection : connections)
        nearest = std::min(nearest, connection.deadline);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now()).count();
    return static_cast<int>(std::max<decltype(wait)>(wait, 0));
}

}  // namespace

bool ServePanel(std::uint16_t port, const std::function<void()>& started) {
    const PanelSocket listener = ListenOnLoopback(port);
    if (listener == kNoSocket) return false;
    started();
    std::vector<Connection> connections;
    std::vector<SocketWait> waits;
    for (;;) {
        waits.assign(1, {listener, false, false});
        for (const Connection& connection : connections)
            waits.push_back({connection.socket, connection.phase == Phase::Writing, false});
        if (!WaitForSockets(waits, WaitTime(connections))) break;
        const Clock::time_point now = Clock::now();
        for (std::size_t i = 0; i < connections.size(); ++i)
            if (waits[i + 1].ready) Serve(connections[i], port, now);
        for (Connection& connection : connections)
            Expire(connection, port, now);
        std::erase_if(connections, [](const Connection& connection) { return connection.phase == Phase::Closed; });
        if (waits.front().ready) AcceptNew(listener, connections, now);
    }
    for (Connection& connection : connections)
        CloseSocket(connection.socket);
    CloseSocket(listener);
    return false;
}
