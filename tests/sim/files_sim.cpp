// Simulated files: real files in the machine's temporary folder, with locks
// and faults on top.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "os/files.h"
#include "state.h"

namespace fs = std::filesystem;
using sim::detail::HostPath;
using sim::detail::IsLocked;
using sim::detail::ShouldFail;

namespace {

// The system's codes for the simulated failures: a locked file is a sharing
// violation, a full disk is full, any other failure is a refusal.
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kSharingViolation = 32;
constexpr std::uint32_t kDiskFull = 112;

constexpr os::FileWrite kDone{true, 0};

// Looks at the lock when the failure is reported, so a planned fault on a locked file gives the
// sharing violation too.
os::FileWrite Refused(const std::wstring& path) { return {false, IsLocked(path) ? kSharingViolation : kAccessDenied}; }

}  // namespace

namespace sim {

std::wstring TempFolder() { return detail::State().tempFolder; }

// Gives nullopt when the file can't be opened and an empty string when it is empty. Locks are not
// consulted, so a test can still look into a file it has locked.
std::optional<std::string> FileBytes(const std::wstring& path) {
    std::ifstream in(HostPath(path), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutFile(const std::wstring& path, const std::string& bytes) {
    const fs::path host(HostPath(path));
    std::error_code ignored;
    // An error here is dropped: the stream below then fails to open and nothing is written.
    fs::create_directories(host.parent_path(), ignored);
    std::ofstream(host, std::ios::binary | std::ios::trunc) << bytes;
}

bool FileExists(const std::wstring& path) {
    std::error_code error;
    return fs::exists(fs::path(HostPath(path)), error);
}

// Stored in HostPath form, as IsLocked looks it up, so different spellings of one path, such as
// "a/../b" and "b", share one lock.
void LockFile(const std::wstring& path) { detail::State().lockedFiles.insert(HostPath(path)); }

void HideFileTime(const std::wstring& path) { detail::State().filesWithoutTime.insert(HostPath(path)); }

void AppendToFile(const std::wstring& path, const std::string& bytes) {
    std::ofstream(HostPath(path), std::ios::binary | std::ios::app) << bytes;
}

void SetFileAge(const std::wstring& path, int secondsFromReset) {
    std::error_code ignored;
    // Counted from the stored base rather than from now, so a negative number makes a file older
    // than the base whenever the test runs. Nothing happens if the file is missing.
    fs::last_write_time(fs::path(HostPath(path)), detail::State().fileTimeBase + std::chrono::seconds(secondsFromReset),
                        ignored);
}

// Falls back to zero only when each handle from OpenForSharedReading has gone through CloseFile,
// which lets a test spot one left open.
int OpenFileHandles() { return static_cast<int>(detail::State().openFiles.size()); }

}  // namespace sim

namespace os {

os::FileWrite WriteFileBytes(const std::wstring& path, std::string_view bytes) {
    // Must come before the open, which truncates: a refused write leaves the old content whole.
    // The fault is asked first, so a call on a locked file counts towards the plan as well.
    if (ShouldFail(sim::Fault::WriteFileBytes) || IsLocked(path)) return Refused(path);
    std::ofstream out(HostPath(path), std::ios::binary | std::ios::trunc);
    if (!out) return Refused(path);
    // As on a full disk: the file was truncated at the open, and only the first
    // half of the bytes reaches it.
    const bool full = ShouldFail(sim::Fault::WriteFileBytesPartway);
    // With a full disk, 9 bytes leave 4 in the file.
    const std::size_t count = full ? bytes.size() / 2 : bytes.size();
    out.write(bytes.data(), static_cast<std::streamsize>(count));
    // The stream buffers, so a failed write may show only at the flush. A simulated full disk
    // reports failure even though its half was written.
    if (!out.flush() || full) return {false, kDiskFull};
    return kDone;
}

os::FileWrite ReplaceFileWith(const std::wstring& target, const std::wstring& replacement) {
    // The path handed to Refused decides the code: if only the replacement is locked, passing the
    // target would report access denied instead of a sharing violation.
    if (ShouldFail(sim::Fault::ReplaceFileWith) || IsLocked(target) || IsLocked(replacement))
        return Refused(IsLocked(replacement) ? replacement : target);
    std::error_code error;
    // Takes the place of an existing target, and the replacement's own name is gone afterwards.
    fs::rename(fs::path(HostPath(replacement)), fs::path(HostPath(target)), error);
    if (error) return Refused(target);
    return kDone;
}

void RemoveFile(const std::wstring& path) {
    // The caller gets no result, so a locked file silently stays.
    if (IsLocked(path)) return;
    std::error_code ignored;
    fs::remove(fs::path(HostPath(path)), ignored);
}

os::FileWrite AppendFileBytes(const std::wstring& path, std::string_view bytes) {
    if (ShouldFail(sim::Fault::AppendFileBytes) || IsLocked(path)) return Refused(path);
    // Append mode creates the file if it is missing, but not its folder.
    std::ofstream out(HostPath(path), std::ios::binary | std::ios::app);
    if (!out) return Refused(path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return {false, kDiskFull};
    return kDone;
}

void CreateFolderTree(const std::wstring& path) {
    if (ShouldFail(sim::Fault::CreateFolderTree)) return;
    std::error_code ignored;
    fs::create_directories(fs::path(HostPath(path)), ignored);
}

std::optional<FileHandle> OpenForSharedReading(const std::wstring& path) {
    if (ShouldFail(sim::Fault::OpenForSharedReading) || IsLocked(path) || !sim::FileExists(path)) return std::nullopt;
    const auto handle = static_cast<FileHandle>(sim::detail::State().nextFile++);
    // Keeps the path, not an open stream, so SizeOf and ReadAt see what was appended after the
    // opening.
    sim::detail::State().openFiles[handle] = path;
    return handle;
}

std::optional<std::uint64_t> SizeOf(FileHandle file) {
    std::error_code error;
    // Throws std::out_of_range for a handle that was never opened or is already closed; ReadAt
    // does the same.
    const auto size = fs::file_size(fs::path(HostPath(sim::detail::State().openFiles.at(file))), error);
    if (ShouldFail(sim::Fault::SizeOf) || error) return std::nullopt;
    return size;
}

std::string ReadAt(FileHandle file, std::uint64_t offset, std::size_t count) {
    std::ifstream in(HostPath(sim::detail::State().openFiles.at(file)), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    // As when the disk fails half way: only the first half comes back.
    const std::size_t asked = ShouldFail(sim::Fault::ReadAt) ? count / 2 : count;
    std::string bytes(asked, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(asked));
    // Cuts the buffer to what arrived: 4 bytes asked at offset 8 of a 10-byte file give 2, and an
    // offset past the end gives an empty string.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

void CloseFile(FileHandle file) { sim::detail::State().openFiles.erase(file); }

std::optional<std::vector<FolderEntry>> ListFolder(const std::wstring& folder) {
    std::error_code error;
    const fs::path host(HostPath(folder));
    // An empty folder gives an empty list, while a missing one or a planned fault gives nullopt.
    if (ShouldFail(sim::Fault::ListFolder) || !fs::is_directory(host, error)) return std::nullopt;
    std::vector<FolderEntry> entries;
    // The error_code forms keep a failed step from throwing; it ends the loop and the entries
    // gathered so far are returned.
    for (fs::directory_iterator it(host, error), end; !error && it != end; it.increment(error)) {
        std::error_code entryError;
        const bool regular = fs::is_regular_file(it->path(), entryError);
        const auto time = fs::last_write_time(it->path(), entryError);
        std::optional<std::uint64_t> stamp;
        // The time query resets entryError, so this tests that query alone. A file named to
        // HideFileTime is still listed, without a stamp.
        if (!entryError && sim::detail::State().filesWithoutTime.count(it->path().lexically_normal().string()) == 0) {
            const auto sinceEpoch = std::chrono::file_clock::to_sys(time).time_since_epoch();
            // Counts steps of 100 nanoseconds since 1970, so one second is 10000000. The file
            // clock's own epoch varies by library, hence the conversion to system time first.
            stamp = static_cast<std::uint64_t>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100);
        }
        entries.push_back(FolderEntry{it->path().filename().wstring(), regular, stamp});
    }
    return entries;
}

}  // namespace os
