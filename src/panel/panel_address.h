// Where the web panel lives: the local server's port and the one address the
// panel may show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The port a VRQ_API_PORT value names: 1 to 5 decimal digits worth 1 to 65535;
// anything else (unset, empty, longer, a non-digit, 0, too large) gives 8000.
std::uint16_t ApiPortFromVariable(const std::optional<std::wstring>& value);
// The port from VRQ_API_PORT, read on the first call and kept for the life of the process.
std::uint16_t ReadApiPort();
// "http://127.0.0.1:" + port + "/painel/cliente".
std::wstring PanelAddressFor(std::uint16_t port);
