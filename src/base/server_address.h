// The game server address ("cidade") in its one normal form: host and port as typed.
#pragma once

#include <string>

// Trimmed, without one leading "fivem://connect/" or else one leading
// "connect" + white space (any letter case).
std::wstring NormaliseServerAddress(const std::wstring& text);
// Reads ServerEdit, puts the normal form back when it differs, returns it.
std::wstring ReadServerAddress();
// 1 to 180 letters or digits (platform classification) or "-", ".", ":", "_".
bool IsValidServerAddress(const std::wstring& address);
