// Asking the city's server whether it is up, off the user-interface thread, the
// way the game client asks before it joins: a plain-HTTP GET of /info.json on
// the server's port.
#pragma once

#include <cstdint>
#include <future>
#include <stop_token>
#include <string>

namespace os {

enum class ServerProbeAnswer {
    Answered,         // the port accepted a connection: any answer, or none, counts
    NoAnswer,         // refused, unreachable, timed out, or given up on request
    NameNotResolved,  // the system knows no address for the host name
};

// The most of the server's answer a probe reads before it closes the connection.
inline constexpr std::size_t kServerProbeAnswerLimit = 4096;

// Starts one probe of host:port on a worker; an empty future (not valid()) when
// no worker could be given the work. The probe sends nothing but its request,
// never follows a redirect, reads at most kServerProbeAnswerLimit bytes, and
// spends at most timeoutMs connecting and as long again on the answer (name
// resolution is the system's). Once a stop is requested it ends soon after,
// with NoAnswer.
std::future<ServerProbeAnswer> StartServerProbe(const std::wstring& host, std::uint16_t port, std::uint32_t timeoutMs,
                                                std::stop_token stop);

}  // namespace os
