// The published version in the bytes of version.json.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The value of the first "versao" key written as a JSON string of 1 to 4
// dot-separated runs of decimal digits, with white space allowed around the
// colon: the bytes between its quotes, or nothing. Read in one pass without
// recursion, so a body of any size needs the same small stack.
std::optional<std::string> FindPublishedVersion(std::string_view body);
