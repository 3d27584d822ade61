// A stand-in for the city's server on a loopback port: a worker accepts each
// connection, keeps what the client sent, and answers as told, or stays
// silent with the connection open; it can go down (the port then refuses)
// and come back on the same port. Winsock's header comes before windows.h.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class StandInServer {
public:
    // What the server sends once a request's headers are in; empty: nothing at
    // all, the connection stays open until the server goes down.
    explicit StandInServer(std::string reply = kInfoReply) : reply_(std::move(reply)) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        Up();
    }
    ~StandInServer() {
        Down();
        WSACleanup();
    }
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    // The loopback port, chosen by the system at the first start and kept.
    std::uint16_t Port() const { return port_; }
    // Listens on the port; false when it cannot.
    bool Up() {
        if (running_) return true;
        if (worker_.joinable()) worker_.join();  // it went down by itself
        downAfter_ = 0;
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (listener_ == INVALID_SOCKET) return false;
        BOOL reuse = TRUE;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof reuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port_);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            closesocket(listener_);
            listener_ = INVALID_SOCKET;
            return false;
        }
        port_ = ntohs(address.sin_port);
        running_ = true;
        worker_ = std::thread([this] { Serve(); });
        return true;
    }
    // Stops listening and closes every connection; the port then refuses.
    void Down() {
        running_ = false;
        if (worker_.joinable()) worker_.join();
        if (listener_ != INVALID_SOCKET) closesocket(listener_);
        listener_ = INVALID_SOCKET;
        for (SOCKET open : open_)
            closesocket(open);
        open_.clear();
    }
    // Goes down by itself once it has answered this many connections in all,
    // before anyone else can connect.
    void GoDownAfter(std::size_t connections) { downAfter_ = connections; }
    // Connections accepted so far, and what each one sent before the answer.
    std::size_t Connections() const { return connections_; }
    std::vector<std::string> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    static constexpr const char* kInfoReply =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";

private:
    void Serve() {
        while (running_) {
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(listener_, &ready);
            timeval slice{0, 50000};
            if (select(0, &ready, nullptr, nullptr, &slice) <= 0) continue;
            const SOCKET client = accept(listener_, nullptr, nullptr);
            if (client == INVALID_SOCKET) continue;
            ++connections_;
            const std::string request = ReadRequest(client);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            if (reply_.empty()) {
                open_.push_back(client);  // silent: held open, never answered
                continue;
            }
            send(client, reply_.data(), static_cast<int>(reply_.size()), 0);
            shutdown(client, SD_SEND);
            closesocket(client);
            if (downAfter_ != 0 && connections_ >= downAfter_) {
                closesocket(listener_);
                listener_ = INVALID_SOCKET;
                running_ = false;
            }
        }
    }

    // The bytes up to the end of the headers, for at most a second.
    static std::string ReadRequest(SOCKET client) {
        std::string request;
        const ULONGLONG deadline = GetTickCount64() + 1000;
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && GetTickCount64() < deadline) {
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(client, &ready);
            timeval slice{0, 50000};
            if (select(0, &ready, nullptr, nullptr, &slice) <= 0) continue;
            char buffer[1024];
            const int n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, n);
        }
        return request;
    }

    std::string reply_;
    SOCKET listener_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
    std::atomic<bool> running_{false};
    std::atomic<std::size_t> connections_{0};
    std::atomic<std::size_t> downAfter_{0};
    std::thread worker_;
    std::vector<SOCKET> open_;  // the worker's until it has stopped
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};
