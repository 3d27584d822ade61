// The player's files that VRQ reads whole (frases.tsv, crashes.tsv,
// config.txt), each within a cap on its size far above any real file: the
// size is asked of the open file before a byte is read, so that a file of
// gigabytes costs nothing but one activity-log line, and VRQ goes on without it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The file's bytes; nothing when it cannot be opened or read whole, or when
// it holds more than cap bytes. Only the last is logged, the file named as
// shownName.
std::optional<std::string> ReadFileWithinCap(const std::wstring& path, std::uint64_t cap,
                                             const std::wstring& shownName);
