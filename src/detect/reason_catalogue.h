// The built-in phrase catalogue: what a text seen while monitoring FiveM says
// happened. The same lists serve the raw bytes of a log file and wide window
// or OCR text; callers lower-case (A to Z only) before asking.
#pragma once

#include <string_view>

// The values matter: a log block takes the largest one over its lines.
enum class ReasonClass : int {
    None = 0,
    RestartNotice = 1,
    RestartConfirmed = 2,
    ConnectionError = 3,
    Punishment = 4,
    UnexplainedDisconnect = 5,
};

ReasonClass ClassifyReason(std::string_view lowerText);
ReasonClass ClassifyReason(std::wstring_view lowerText);
bool HasPlatformRestriction(std::string_view lowerText);
bool HasPlatformRestriction(std::wstring_view lowerText);
// Line by line: a punishment stops the walk, otherwise the largest class wins.
ReasonClass ClassifyLogText(std::string_view lowerBlock);
