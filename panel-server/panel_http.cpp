// The one file on cpp-httplib (which brings <windows.h> in through winsock in the Windows build).
#include "panel_http.h"

#include <httplib.h>

#include "panel_routes.h"

namespace {

// httplib's defaults let another socket share the port (SO_REUSEPORT here,
// SO_REUSEADDR on Windows), and so take the panel's requests. Exclusive use on
// Windows; on Linux SO_REUSEADDR only skips TIME_WAIT, it never lets a second
// listener in.
void ExclusivePortOptions(socket_t sock) {
    int yes = 1;
#ifdef _WIN32
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
#else
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
}

std::vector<std::string> HostHeaders(const httplib::Request& request) {
    std::vector<std::string> hosts;
    const auto [first, last] = request.headers.equal_range("Host");
    for (auto it = first; it != last; ++it)
        hosts.push_back(it->second);
    return hosts;
}

}  // namespace

bool ServePanel(std::uint16_t port, const std::function<void()>& started) {
    httplib::Server server;
    server.set_socket_options(ExclusivePortOptions);
    server.set_payload_max_length(4096);
    server.set_pre_routing_handler([port](const httplib::Request& request, httplib::Response& response) {
        const PanelAnswer answer = AnswerPanelRequest(request.method, request.target, HostHeaders(request), port);
        response.status = answer.status;
        for (const HeaderField& field : PanelResponseHeaders())
            response.set_header(std::string(field.name), std::string(field.value));
        response.set_content(std::string(answer.body), std::string(answer.contentType));
        return httplib::Server::HandlerResponse::Handled;
    });
    if (!server.bind_to_port("127.0.0.1", port)) return false;
    started();
    return server.listen_after_bind();
}
