#include "panel/panel_address.h"

#include "os/environment.h"

namespace {

constexpr std::uint16_t kHttpDefaultPort = 80;

}  // namespace

std::uint16_t ReadApiPort() {
    // The page and the failure box must name the same port all run long.
    static const std::uint16_t port = ApiPortFromVariable(os::EnvironmentVariable(L"VRQ_API_PORT"));
    return port;
}

std::wstring PanelAddressFor(std::uint16_t port) {
    // The address is compared whole with the one the browser reports for a
    // navigation, which never carries the default port.
    const std::wstring authority =
        port == kHttpDefaultPort ? std::wstring(L"127.0.0.1") : L"127.0.0.1:" + std::to_wstring(port);
    return L"http://" + authority + L"/painel/cliente";
}
