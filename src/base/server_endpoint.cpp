/*
 * Splits an address into host and port for a probe, or returns nothing when the text gives no
 * usable pair, and joins such a pair back into text.
 */
#include "base/server_endpoint.h"

#include "base/text.h"

std::optional<ServerEndpoint> ProbeEndpointOf(const std::wstring& address) {
    if (FoldAsciiLower(address).find(L"cfx.re") != std::wstring::npos) return std::nullopt;
    // Splitting at the last colon leaves any other colon in the host, where the check below
    // refuses it: "a:b:1" gives host "a:b".
    const std::size_t colon = address.rfind(L':');
    // Without a dot or a colon the client takes the address for a join code.
    if (colon == std::wstring::npos && address.find(L'.') == std::wstring::npos) return std::nullopt;
    if (colon == std::wstring::npos)
        return address.empty() ? std::nullopt : std::optional(ServerEndpoint{address, kDefaultServerPort});
    const std::wstring host = address.substr(0, colon);
    const std::wstring digits = address.substr(colon + 1);
    // Five digits reach 99999 at most, so the sum below cannot overflow before the range check.
    if (host.empty() || host.find(L':') != std::wstring::npos || digits.empty() || digits.size() > 5)
        return std::nullopt;
    std::uint32_t port = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9') return std::nullopt;
        port = port * 10 + static_cast<std::uint32_t>(c - L'0');
    }
    if (port == 0 || port > 65535) return std::nullopt;
    return ServerEndpoint{host, static_cast<std::uint16_t>(port)};
}

std::wstring EndpointText(const ServerEndpoint& endpoint) {
    return endpoint.host + L":" + std::to_wstring(endpoint.port);
}
