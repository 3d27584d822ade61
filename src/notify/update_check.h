// On request: fetch the published version manifest on a worker, then tell the
// player in the activity log whether a newer release exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct UpdateCheckResult {
    bool found = false;
    std::wstring remoteVersion;  // digits and dots, as published
    std::wstring error;          // one of the fixed error texts when not found
};

// WM_APP + 42: the worker hands its result to the window with it.
constexpr unsigned kUpdateResultMessage = 0x8000 + 42;

// Command 118: one log line, then one detached worker per press.
void StartUpdateCheck();
// The worker's whole job: fetch, read the version, post the result (freed
// here when it cannot be posted).
void FetchUpdateManifest();
// The result of one fetch, from the HTTPS answer.
UpdateCheckResult ReadUpdateManifest();
// The window's handling of the posted result; takes ownership of it.
void ShowUpdateResult(UpdateCheckResult* result);

// 1 to 4 numbers of 1 to 8 digits separated by dots; empty when not acceptable.
std::vector<std::uint32_t> ParseVersion(const std::wstring& text);
// The remote version is greater than the one built in ("2.2.2").
bool IsNewerVersion(const std::wstring& remote);
