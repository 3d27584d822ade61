// The files the player owns and VRQ also ships beside its executable
// (frases.tsv, crashes.tsv).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A file the player owns and the program ships beside its executable:
// DataDir\name, first copied from beside the executable when it is missing
// (never overwriting one), and the shipped file itself, each read with sharing
// within the cap (file_within_cap.h); nothing for a file that cannot be read or
// is over the cap, which is then neither read nor copied.
struct PlayerFileCopies {
    std::optional<std::string> own;
    std::optional<std::string> beside;
};
PlayerFileCopies ReadPlayerFile(const std::wstring& name, std::uint64_t cap);
