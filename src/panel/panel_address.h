// Where the web panel lives: the local server's port and the one address the
// panel may show.
#pragma once

#include <cstdint>
#include <string>

#include "panel/api_port.h"

// The port from VRQ_API_PORT, read on the first call and kept for the life of the process.
std::uint16_t ReadApiPort();
// "http://127.0.0.1:" + port + "/painel/cliente", written as the browser
// writes it: without ":80", the default port it leaves out of every address.
std::wstring PanelAddressFor(std::uint16_t port);
