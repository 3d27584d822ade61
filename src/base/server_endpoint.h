// Where the city's server can be asked whether it is up: the host and port that
// the game client itself connects to for an address in normal form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ServerEndpoint {
    std::wstring host;
    std::uint16_t port = 0;
};

// The game's port when an address names none.
inline constexpr std::uint16_t kDefaultServerPort = 30120;

// Nothing for an address that names no server of its own to ask: a Cfx.re join
// code or link, or a Cfx.re relay (the client reaches those over HTTPS through
// Cfx.re), a port outside 1 to 65535, an empty host, or more than one colon.
std::optional<ServerEndpoint> ProbeEndpointOf(const std::wstring& address);
// "host:port", as the log shows it.
std::wstring EndpointText(const ServerEndpoint& endpoint);
