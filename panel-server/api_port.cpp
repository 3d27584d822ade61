/*
 * Turns VRQ_API_PORT into a port number, with kDefaultApiPort in place of an error.
 */
#include "api_port.h"

#include <cstdlib>

std::uint16_t ApiPortFromText(std::optional<std::string_view> text) {
    // At most five characters keep value within 99999, so the sum below cannot overflow.
    if (!text || text->empty() || text->size() > 5) return kDefaultApiPort;
    unsigned value = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return kDefaultApiPort;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > 65535) return kDefaultApiPort;
    return static_cast<std::uint16_t>(value);
}

std::uint16_t ReadApiPort() {
    const char* value = std::getenv("VRQ_API_PORT");
    return ApiPortFromText(value ? std::optional<std::string_view>(value) : std::nullopt);
}
