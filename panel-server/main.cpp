// vrq-panel: the local server of VRQ's web panel. Serves the page on
// http://127.0.0.1:<VRQ_API_PORT or 8000>/painel/cliente until it is stopped.
// Exit code 1, with one line on standard error, when the port cannot be used
// or the server stops on an error.
#include <cstdio>

#include "api_port.h"
#include "panel_http.h"

int main() {
    const unsigned port = ReadApiPort();
    bool started = false;
    const bool served = ServePanel(static_cast<std::uint16_t>(port), [port, &started] {
        started = true;
        std::printf("VRQ painel: servindo http://127.0.0.1:%u/painel/cliente\n", port);
        std::fflush(stdout);
    });
    if (served) return 0;
    if (started)
        std::fprintf(stderr, "VRQ painel: o servidor parou por um erro na porta %u.\n", port);
    else
        std::fprintf(stderr, "VRQ painel: nao foi possivel escutar em 127.0.0.1:%u (porta em uso ou sem permissao).\n",
                     port);
    return 1;
}
