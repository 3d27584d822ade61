// Any text as VRQ_API_PORT (or none): the port is the value's own number
// exactly when the value is 1 to 5 decimal digits worth 1 to 65535, 8000
// otherwise, and the panel address VRQ opens for it is one that vrq-panel
// serves on that port and on no other.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/text.h"
#include "panel/api_port.h"
#include "panel/panel_address.h"
#include "panel_routes.h"

namespace {

std::uint16_t ExpectedPort(const std::optional<std::wstring>& value) {
    if (!value || value->empty() || value->size() > 5) return 8000;
    std::string digits;
    for (const wchar_t c : *value) {
        if (c < L'0' || c > L'9') return 8000;
        digits += static_cast<char>(c);
    }
    const unsigned long number = std::stoul(digits);
    return number >= 1 && number <= 65535 ? static_cast<std::uint16_t>(number) : 8000;
}

int PageStatus(const std::wstring& address, std::uint16_t port) {
    const std::wstring scheme = L"http://";
    const std::size_t path = address.find(L'/', scheme.size());
    if (address.rfind(scheme, 0) != 0 || path == std::wstring::npos) std::abort();
    const std::string host = ToUtf8(address.substr(scheme.size(), path - scheme.size()));
    return AnswerPanelRequest("GET", ToUtf8(address.substr(path)), {host}, port).status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte says whether the variable is set at all.
    std::optional<std::wstring> value;
    if (size > 0 && data[0] & 1) value = FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const std::uint16_t port = ApiPortFromVariable(value);
    if (port != ExpectedPort(value)) std::abort();
    const std::wstring address = PanelAddressFor(port);
    if (PageStatus(address, port) != 200) std::abort();
    if (PageStatus(address, port == 65535 ? 1 : port + 1) != 421) std::abort();
    return 0;
}
