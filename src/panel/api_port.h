// The port of the local panel server, as VRQ and vrq-panel both read it from
// VRQ_API_PORT, so that the page is always looked for where it is served.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The port a VRQ_API_PORT value names: 1 to 5 decimal digits worth 1 to 65535;
// anything else (unset, empty, longer, a non-digit, 0, too large) gives 8000.
std::uint16_t ApiPortFromVariable(const std::optional<std::wstring>& value);
