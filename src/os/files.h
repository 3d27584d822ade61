// Whole-file reads and writes of the program's own files. Every call opens and
// closes the file again; no handle outlives it. Paths are Windows paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace os {

// The file's bytes, read while other processes may read, write or delete it;
// nothing when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::wstring& path);
// Creates or truncates the file and writes the bytes; false when it cannot be
// opened or not every byte was written.
bool WriteFileBytes(const std::wstring& path, std::string_view bytes);
// Appends the bytes (creating the file) and flushes them; false when the file
// cannot be opened or written.
bool AppendFileBytes(const std::wstring& path, std::string_view bytes);
// Creates the folder and every missing parent; failures are left to later writes.
void CreateFolderTree(const std::wstring& path);

}  // namespace os
