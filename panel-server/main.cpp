// vrq-panel: the local server of VRQ's web panel. Serves the page on
// http://127.0.0.1:<VRQ_API_PORT or 8000>/painel/cliente until it is stopped.
// Exit code 1, with one line on standard error, when the port cannot be used
// or the server stops on an error. On Windows it has no console window:
// vrq.exe starts it hidden with its output in a file of the data folder, and
// run from a terminal it writes to that terminal.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "panel/api_port.h"
#include "panel_http.h"
#ifdef _WIN32
#include "parent_console_win.h"
#endif

namespace {

std::uint16_t PortFromEnvironment() {
    const char* value = std::getenv("VRQ_API_PORT");
    if (!value) return ApiPortFromVariable(std::nullopt);
    // Widened byte by byte: any byte but an ASCII digit fails the rule either way.
    return ApiPortFromVariable(std::wstring(value, value + std::strlen(value)));
}

}  // namespace

int main() {
#ifdef _WIN32
    WriteToParentConsoleWhenNoOutput();
#endif
    const unsigned port = PortFromEnvironment();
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
