/*
 * Reads a port number digit by digit and falls back to 8000.
 */
#include "panel/api_port.h"

namespace {

constexpr std::uint16_t kDefaultApiPort = 8000;

}  // namespace

std::uint16_t ApiPortFromVariable(const std::optional<std::wstring>& value) {
    // Five digits at most keep port within 99999, so the sum cannot overflow.
    if (!value || value->empty() || value->size() > 5) return kDefaultApiPort;
    std::uint32_t port = 0;
    for (const wchar_t c : *value) {
        if (c < L'0' || c > L'9') return kDefaultApiPort;
        port = port * 10 + static_cast<std::uint32_t>(c - L'0');
    }
    if (port < 1 || port > 65535) return kDefaultApiPort;
    return static_cast<std::uint16_t>(port);
}
