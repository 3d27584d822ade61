// Whole-file writes of the program's own files, and reads of files opened for
// one scan. Every write opens and closes the file again; no handle outlives it.
// Paths are Windows paths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/owned_handle.h"

namespace os {

// What a write did: done, or not with the system's error code of the call
// that failed.
struct FileWrite {
    bool done;
    std::uint32_t error;  // 0 when done
};
// Creates or truncates the file, writes the bytes and flushes them to the disk;
// not done when it cannot be opened or not every byte was written and flushed
// (the file may then be left empty or cut).
FileWrite WriteFileBytes(const std::wstring& path, std::string_view bytes);
// Puts the file replacement in place of target in one step, written through to
// the disk; target may be missing. Not done when it cannot: target is then
// still the old file and replacement is left where it was.
FileWrite ReplaceFileWith(const std::wstring& target, const std::wstring& replacement);
// Deletes the file; a file that cannot be deleted stays.
void RemoveFile(const std::wstring& path);
// Appends the bytes (creating the file) and flushes them; not done when the
// file cannot be opened or written.
FileWrite AppendFileBytes(const std::wstring& path, std::string_view bytes);
// Creates the folder and every missing parent; failures are left to later writes.
void CreateFolderTree(const std::wstring& path);

// A file opened for one scan with read, write and delete sharing, so that the
// size and the bytes come from the same open file and another program that
// writes it is never disturbed: a log FiveM keeps writing, a file the player
// edits, a file whose size is checked before it is read.
enum class FileHandle : std::uintptr_t {};  // zero: not opened
std::optional<FileHandle> OpenForSharedReading(const std::wstring& path);
std::optional<std::uint64_t> SizeOf(FileHandle file);
// The bytes actually read from the offset, at most count.
std::string ReadAt(FileHandle file, std::uint64_t offset, std::size_t count);
void CloseFile(FileHandle file);
// What the portable code holds an opened file in, so that it is closed on every path.
using OwnedFile = OwnedHandle<FileHandle, CloseFile>;

struct FolderEntry {
    std::wstring name;
    bool regularFile;                            // links followed
    std::optional<std::uint64_t> lastWriteTime;  // 100 ns units; nothing when it cannot be read
};
// The direct entries of a folder; nothing when it is not a readable directory.
std::optional<std::vector<FolderEntry>> ListFolder(const std::wstring& folder);

}  // namespace os
