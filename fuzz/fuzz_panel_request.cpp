// vrq-panel's request reading on any bytes: scanning in pieces finds what
// scanning at once finds, a head it delimits stays within the limits, and the
// parse of that head never reads outside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "panel_request.h"

namespace {

HeadEnd Scan(std::string_view received, std::size_t piece) {
    HeadScan scan;
    HeadEnd end;
    for (std::size_t size = 0; size < received.size() && !end.length && !end.refusal;) {
        size = size + piece < received.size() ? size + piece : received.size();
        end = ScanRequestHead(received.substr(0, size), scan);
    }
    return end;
}

bool Within(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] % 16 + 1;
    const std::string_view received(reinterpret_cast<const char*>(data) + 1, size - 1);
    const HeadEnd whole = Scan(received, received.size() + 1);
    const HeadEnd pieces = Scan(received, piece);
    if (whole.length != pieces.length || whole.refusal != pieces.refusal) std::abort();
    if (!whole.length) return 0;
    const std::string_view head = received.substr(0, whole.length);
    if (whole.length > kMaxRequestHead || !head.ends_with("\r\n\r\n")) std::abort();
    const PanelRequest request = ParseRequestHead(head);
    if (!Within(request.method, head) || !Within(request.target, head)) std::abort();
    if (request.refusal == 0 && (request.method.empty() || request.target.empty())) std::abort();
    return 0;
}
