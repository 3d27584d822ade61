// The port vrq-panel listens on: VRQ_API_PORT read by the same rule as the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

constexpr std::uint16_t kDefaultApiPort = 8000;

// The port a value of VRQ_API_PORT names: 1 to 5 decimal digits worth 1 to 65535
// ("00080" is 80). Anything else, an unset variable included, gives 8000.
std::uint16_t ApiPortFromText(std::optional<std::string_view> text);

// The port of this process's VRQ_API_PORT.
std::uint16_t ReadApiPort();
