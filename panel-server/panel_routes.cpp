#include "panel_routes.h"

#include "page_assets.h"

namespace {

constexpr std::string_view kTextType = "text/plain; charset=utf-8";

// Browsers leave the port out of Host when it is the default one of http.
bool IsPanelHost(const std::vector<std::string>& hosts, std::uint16_t port) {
    if (hosts.size() != 1) return false;
    const std::string& host = hosts.front();
    return host == "127.0.0.1:" + std::to_string(port) || (port == 80 && host == "127.0.0.1");
}

}  // namespace

PanelAnswer AnswerPanelRequest(std::string_view method, std::string_view target, const std::vector<std::string>& hosts,
                               std::uint16_t port) {
    if (!IsPanelHost(hosts, port)) return {421, kTextType, "Endereco incorreto: use 127.0.0.1 e a porta do painel.\n"};
    if (method == "GET")
        for (const PageAsset& asset : PageAssets())
            if (asset.target == target) return {200, asset.contentType, asset.body};
    return {404, kTextType, "Nao encontrado.\n"};
}

std::span<const HeaderField> PanelResponseHeaders() {
    static constexpr HeaderField kHeaders[] = {
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; base-uri 'none'; "
         "form-action 'none'; frame-ancestors 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Cache-Control", "no-store"},
        {"Referrer-Policy", "no-referrer"},
    };
    return kHeaders;
}
