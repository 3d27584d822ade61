// config.txt: the nine settings lines, loaded once at window creation and
// written only by the save command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A config.txt larger than this is not read: a real one takes about 1 KiB, and
// the cap is the one of the player's other files.
constexpr std::uint64_t kConfigFileCap = std::uint64_t{1} << 20;

// Fills the controls from config.txt; a missing or short file leaves the
// defaults in the controls it does not reach. Logs nothing but the refusal of
// a file over the cap, which leaves every default.
void LoadConfiguration();
// Command 100: checks the restart times, then rewrites config.txt from the controls.
void SaveConfiguration();

// Empty, or "HH:MM" from 00:00 to 23:59.
bool IsValidRestartTime(const std::wstring& text);

// Line 8 of config.txt: the webhook encrypted for this Windows user, in Base64;
// nothing when it cannot be encrypted (it is never written in the clear).
std::optional<std::string> ProtectWebhook(const std::wstring& webhook);
// The webhook of line 8; a line that does not decrypt is an address typed in by hand.
std::wstring UnprotectWebhook(const std::string& line);
