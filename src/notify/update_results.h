// The results of finished update checks, kept on the window's side until the
// window takes them. The worker posts only a token naming its result, so a
// message that another program posts with a made-up value names nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What one check found: the published version, or why there is none.
struct UpdateCheckResult {
    bool found = false;
    std::wstring remoteVersion;  // digits and dots, as published
    std::wstring error;          // one of the fixed error texts when not found
};

// Any thread: keeps the result and returns the token that names it (never 0).
std::uintptr_t KeepUpdateResult(UpdateCheckResult result);
// Any thread: the result the token names, handed over once; nothing for a token
// that names no result kept here.
std::optional<UpdateCheckResult> TakeUpdateResult(std::uintptr_t token);
// Any thread: whether the token names a result kept here, which stays kept.
bool IsUpdateResultKept(std::uintptr_t token);
// At shut-down: frees the results whose message never reached the window.
void DropUpdateResults();
