// The probe of the city's server against stand-in servers on loopback ports:
// any answer, or none once the port has accepted, is "up"; a refused port or an
// unknown name is not; it sends nothing but its request, follows nothing, reads
// a bounded answer and gives up when asked.
#include "stand_in_server_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <stop_token>

#include "os/server_probe_win.h"

namespace {

using os::ServerProbeAnswer;

constexpr std::uint32_t kTimeoutMs = 1500;

std::string ExpectedRequest(std::uint16_t port) {
    return "GET /info.json HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nUser-Agent: VRQ/2.3\r\nAccept: */*\r\nConnection: close\r\n\r\n";
}

struct ReplyCase {
    const char* name;
    std::string reply;
};

class ServerProbeReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ServerProbeReply, AnyAnswerOrNoneIsUpAfterOneRequestOnOneConnection) {
    StandInServer server(GetParam().reply);
    const ULONGLONG began = GetTickCount64();
    EXPECT_EQ(os::ProbeServer(L"127.0.0.1", server.Port(), kTimeoutMs), ServerProbeAnswer::Answered);
    // Bounded by its own time-outs, whatever the server does.
    EXPECT_LT(GetTickCount64() - began, 3ull * kTimeoutMs);
    Sleep(300);  // a redirect followed would show as a second connection by now
    EXPECT_EQ(server.Connections(), 1u);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], ExpectedRequest(server.Port()));
}

const ReplyCase kReplies[] = {
    {"Info", StandInServer::kInfoReply},
    {"ServerError", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"},
    {"NotFound", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"},
    {"RedirectToAnotherHost", "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.2:30120/info.json\r\n\r\n"},
    {"RedirectToItself", "HTTP/1.1 301 Moved\r\nLocation: /other.json\r\nContent-Length: 0\r\n\r\n"},
    {"NotHttp", "SSH-2.0-OpenSSH_9.2\r\n"},
    {"MuchMoreThanTheLimit", "HTTP/1.1 200 OK\r\n\r\n" + std::string(1 << 20, 'x')},
    {"SilentWithTheConnectionOpen", ""},
};
INSTANTIATE_TEST_SUITE_P(Replies, ServerProbeReply, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServerProbe, ARefusedPortIsNoAnswer) {
    StandInServer server;
    server.Down();
    EXPECT_EQ(os::ProbeServer(L"127.0.0.1", server.Port(), kTimeoutMs), ServerProbeAnswer::NoAnswer);
    ASSERT_TRUE(server.Up());  // the same port again
    EXPECT_EQ(os::ProbeServer(L"127.0.0.1", server.Port(), kTimeoutMs), ServerProbeAnswer::Answered);
}

TEST(ServerProbe, ANameTheSystemCannotResolveIsSaidSo) {
    EXPECT_EQ(os::ProbeServer(L"cidade-que-nao-existe.invalid", 30120, kTimeoutMs), ServerProbeAnswer::NameNotResolved);
}

TEST(ServerProbe, AProbeOnAWorkerAnswersThroughItsFuture) {
    StandInServer server;
    std::future<ServerProbeAnswer> probe = os::StartServerProbe(L"127.0.0.1", server.Port(), kTimeoutMs, {});
    ASSERT_TRUE(probe.valid());
    ASSERT_EQ(probe.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(probe.get(), ServerProbeAnswer::Answered);
}

// A server that accepts and stays silent, and a probe with a long time-out:
// asked to stop, the worker gives up soon after, without an answer.
TEST(ServerProbe, AStopRequestEndsAProbeLongBeforeItsTimeOut) {
    StandInServer server("");
    std::stop_source stop;
    std::future<ServerProbeAnswer> probe = os::StartServerProbe(L"127.0.0.1", server.Port(), 60000, stop.get_token());
    ASSERT_TRUE(probe.valid());
    ASSERT_TRUE([&] {
        for (int i = 0; i < 100 && server.Connections() == 0; ++i)
            Sleep(50);
        return server.Connections() == 1;
    }());
    EXPECT_EQ(probe.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    stop.request_stop();
    ASSERT_EQ(probe.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(probe.get(), ServerProbeAnswer::NoAnswer);
}

}  // namespace
