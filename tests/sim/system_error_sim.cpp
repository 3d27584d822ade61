// The simulated system's texts: those of the codes its failures give, as a
// Portuguese Windows words them, each with its line end.
#include "os/system_error.h"

namespace os {

std::wstring SystemErrorText(std::uint32_t error) {
    switch (error) {
        case 5: return L"Acesso negado.\r\n";
        case 32: return L"O arquivo j\u00E1 est\u00E1 sendo usado por outro processo.\r\n";
        case 112: return L"N\u00E3o h\u00E1 espa\u00E7o suficiente no disco.\r\n";
        default: return L"";
    }
}

}  // namespace os
