// The system's own words for the error code a failed call left.
#pragma once

#include <cstdint>
#include <string>

namespace os {

// The system's own text for an error code, as it gives it (usually with a line
// end); empty when it has none.
std::wstring SystemErrorText(std::uint32_t error);

}  // namespace os
