// Where an address in normal form can be asked whether its server is up.
#include "base/server_endpoint.h"

#include <gtest/gtest.h>

#include "base/text.h"

TEST(ServerEndpoint, AnAddressNamesTheHostAndPortTheClientJoins) {
    struct Case {
        const wchar_t* address;
        const wchar_t* host;  // null: cannot be asked
        std::uint16_t port;
    };
    const Case cases[] = {
        {L"cidade.exemplo.com:30120", L"cidade.exemplo.com", 30120},
        {L"203.0.113.24:30125", L"203.0.113.24", 30125},
        {L"Cidade.Exemplo.com", L"Cidade.Exemplo.com", 30120},  // no port: the game's own
        {L"localhost:1", L"localhost", 1},
        {L"s\u00E3o-paulo.rp:65535", L"s\u00E3o-paulo.rp", 65535},
        {L"cidade.com:065535", nullptr, 0},  // six digits
        {L"cidade.com:65536", nullptr, 0},
        {L"cidade.com:0", nullptr, 0},
        {L"cidade.com:", nullptr, 0},
        {L"cidade.com:30a20", nullptr, 0},
        {L"cidade.com:3012/", nullptr, 0},  // a sign just below the digits
        {L"cidade.com:3012:", nullptr, 0},  // and one just above
        {L"cidade.com:30999", L"cidade.com", 30999},  // every digit is one, 9 too
        {L":30120", nullptr, 0},
        {L"::1:30120", nullptr, 0},
        {L"abc123", nullptr, 0},                     // a join code
        {L"cfx.re", nullptr, 0},                     // the join service itself
        {L"minha-cidade.users.CFX.RE", nullptr, 0},  // a Cfx.re relay
        {L"servidor.cfx.re:30120", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.address));
        const auto endpoint = ProbeEndpointOf(c.address);
        ASSERT_EQ(endpoint.has_value(), c.host != nullptr);
        if (!endpoint) continue;
        EXPECT_EQ(endpoint->host, c.host);
        EXPECT_EQ(endpoint->port, c.port);
        EXPECT_EQ(EndpointText(*endpoint), std::wstring(c.host) + L":" + std::to_wstring(c.port));
    }
}
