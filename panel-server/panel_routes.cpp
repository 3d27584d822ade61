/*
 * Chooses the answer to a request and writes the head that precedes its body. A parsed request
 * goes to AnswerPanelRequest, which tests Host before it looks for the target; one refused earlier
 * goes to RefusalAnswer by its status. AnswerHead then turns either answer into a status line and
 * fields, and leaves the body for the caller to append.
 */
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

std::string_view ReasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 404: return "Not Found";
        case 408: return "Request Timeout";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 421: return "Misdirected Request";
        case 431: return "Request Header Fields Too Large";
        case 505: return "HTTP Version Not Supported";
        // Also stands for a status without a case here, so a new one needs its own line.
        default: return "Bad Request";
    }
}

}  // namespace

PanelAnswer AnswerPanelRequest(std::string_view method, std::string_view target, const std::vector<std::string>& hosts,
                               std::uint16_t port) {
    if (!IsPanelHost(hosts, port)) return {421, kTextType, "Endereco incorreto: use 127.0.0.1 e a porta do painel.\n"};
    // HEAD is answered as GET is; the connection leaves the body out.
    if (method == "GET" || method == "HEAD")
        for (const PageAsset& asset : PageAssets())
            if (asset.target == target) return {200, asset.contentType, asset.body};
    // A known target asked for with another method, such as POST, ends here too.
    return {404, kTextType, "Nao encontrado.\n"};
}

PanelAnswer RefusalAnswer(int status) {
    switch (status) {
        case 408: return {408, kTextType, "Tempo esgotado para a requisicao.\n"};
        case 413: return {413, kTextType, "Requisicao com corpo nao aceita.\n"};
        case 414: return {414, kTextType, "Endereco longo demais.\n"};
        case 431: return {431, kTextType, "Cabecalhos grandes demais.\n"};
        case 505: return {505, kTextType, "Versao de HTTP nao suportada.\n"};
        default: return {400, kTextType, "Requisicao invalida.\n"};
    }
}

std::span<const HeaderField> PanelResponseHeaders() {
    // Static storage keeps the returned span valid. The policy blocks inline scripts and, as
    // connect-src falls back to 'none', fetch calls from the page.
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

std::string AnswerHead(const PanelAnswer& answer, bool closing) {
    // Content-Length counts the body even for HEAD, where the caller leaves it out.
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + std::string(ReasonPhrase(answer.status)) +
                       "\r\nContent-Type: " + std::string(answer.contentType) +
                       "\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\n";
    for (const HeaderField& field : PanelResponseHeaders())
        head.append(field.name).append(": ").append(field.value).append("\r\n");
    // HTTP/1.1 connections stay open by default, so only closing is announced.
    if (closing) head += "Connection: close\r\n";
    return head + "\r\n";
}
