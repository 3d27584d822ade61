// Any text as what the player typed into the server box: the normal form is
// what remains of the trimmed text after at most one prefix, white space
// around the text changes nothing, a valid address comes back out of a
// connect link or a console command, and the box ends up holding the normal
// form, rewritten only when it differs.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/control_ids.h"
#include "base/server_address.h"
#include "base/text.h"
#include "sim.h"

namespace {

constexpr std::size_t kMaxAddress = 180;

void CheckNormalForm(const std::wstring& text) {
    const std::wstring normal = NormaliseServerAddress(text);
    const std::wstring trimmed = TrimText(text);
    if (TrimText(normal) != normal) std::abort();
    // Besides white space, at most a prefix ("connect" at least) comes off the front.
    if (normal.size() > trimmed.size() || trimmed.compare(trimmed.size() - normal.size(), normal.size(), normal) != 0)
        std::abort();
    if (normal.size() != trimmed.size() && normal.size() + 7 > trimmed.size()) std::abort();
    if (NormaliseServerAddress(L" \t\r\n" + text + L"\n\r\t ") != normal) std::abort();

    sim::ControlState(ServerEdit) = sim::Control{};
    sim::ControlState(ServerEdit).text = text;
    if (ReadServerAddress() != normal || sim::ControlState(ServerEdit).text != normal) std::abort();
    if (sim::ControlState(ServerEdit).textWrites != (normal == text ? 0 : 1)) std::abort();
}

void CheckValidity(const std::wstring& address) {
    if (!IsValidServerAddress(address)) return;
    if (address.empty() || address.size() > kMaxAddress) std::abort();
    if (address.find_first_of(L" \t\r\n/") != std::wstring::npos) std::abort();
    for (const std::wstring& typed : {L"fivem://connect/" + address, L"FiveM://Connect/" + address,
                                      L"connect " + address, L"CONNECT\t" + address, L"  " + address + L"\r\n"})
        if (NormaliseServerAddress(typed) != address) std::abort();
    if (address.size() < kMaxAddress && !IsValidServerAddress(address + L"a")) std::abort();
    if (IsValidServerAddress(address + std::wstring(kMaxAddress, L'0'))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckNormalForm(text);
    CheckValidity(text);
    CheckValidity(NormaliseServerAddress(text));
    return 0;
}
