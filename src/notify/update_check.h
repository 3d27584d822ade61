// On request: fetch the published version manifest on a worker, then tell the
// player in the activity log whether a newer release exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "notify/update_results.h"

// WM_APP + 42: the worker tells the window that its result is ready; the
// message carries the result's token (update_results.h), never the result.
constexpr unsigned kUpdateResultMessage = 0x8000 + 42;

// Command 118: one log line, then one detached worker per press.
void StartUpdateCheck();
// The worker's whole job: fetch, read the version, keep the result and post its
// token (the result is dropped here when the window cannot be told).
void FetchUpdateManifest();
// The result of one fetch, from the HTTPS answer.
UpdateCheckResult ReadUpdateManifest();
// The window's handling of kUpdateResultMessage: shows the result the token
// names, once no other box is open; a token that names none (a message from
// elsewhere) is ignored.
void ReceiveUpdateResult(std::uintptr_t token);
// The outcome in the activity log, and the offer of the releases page.
void ShowUpdateResult(const UpdateCheckResult& result);

// 1 to 4 numbers of 1 to 8 digits separated by dots; empty when not acceptable.
std::vector<std::uint32_t> ParseVersion(const std::wstring& text);
// The remote version is greater than the program's own, the one its window
// shows (vrq_version.h).
bool IsNewerVersion(const std::wstring& remote);
