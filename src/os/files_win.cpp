// Windows: files opened per call with full sharing, so other programs may read,
// copy or delete them between two uses.
#include "os/files.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

#include "os/native_handles_win.h"

namespace os {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The call that just failed, with its error code (a write that wrote nothing
// without an error counts as a write fault).
FileWrite Failed() {
    const DWORD error = GetLastError();
    return {false, error != ERROR_SUCCESS ? error : static_cast<DWORD>(ERROR_WRITE_FAULT)};
}

FileWrite WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return Failed();
        bytes.remove_prefix(written);
    }
    if (!FlushFileBuffers(file)) return Failed();
    return {true, 0};
}

// Opens the file, writes the bytes and closes it again on every path.
FileWrite OpenAndWrite(const std::wstring& path, DWORD access, DWORD disposition, std::string_view bytes) {
    HANDLE file = CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Failed();
    const FileWrite outcome = WriteAll(file, bytes);
    CloseHandle(file);
    return outcome;
}

}  // namespace

FileWrite WriteFileBytes(const std::wstring& path, std::string_view bytes) {
    return OpenAndWrite(path, GENERIC_WRITE, CREATE_ALWAYS, bytes);
}

FileWrite ReplaceFileWith(const std::wstring& target, const std::wstring& replacement) {
    // One rename over the old file, which is therefore either the old text or
    // the new one. ReplaceFileW is not used: where it fails half way it can
    // leave no file under the old name, and it refuses a missing target.
    if (!MoveFileExW(replacement.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Failed();
    return {true, 0};
}

void RemoveFile(const std::wstring& path) { DeleteFileW(path.c_str()); }

FileWrite AppendFileBytes(const std::wstring& path, std::string_view bytes) {
    return OpenAndWrite(path, FILE_APPEND_DATA, OPEN_ALWAYS, bytes);
}

void CreateFolderTree(const std::wstring& path) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path), ignored);
}

}  // namespace os

namespace os {
namespace {

std::uint64_t Join(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

}  // namespace

std::optional<FileHandle> OpenForSharedReading(const std::wstring& path) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    return PortableFile(file);
}

std::optional<std::uint64_t> SizeOf(FileHandle file) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(NativeFile(file), &size)) return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::string ReadAt(FileHandle file, std::uint64_t offset, std::size_t count) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(NativeFile(file), position, nullptr, FILE_BEGIN)) return std::string();
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        DWORD read = 0;
        if (!ReadFile(NativeFile(file), bytes.data() + got, static_cast<DWORD>(count - got), &read, nullptr) ||
            read == 0)
            break;
        got += read;
    }
    bytes.resize(got);
    return bytes;
}

void CloseFile(FileHandle file) { CloseHandle(NativeFile(file)); }

std::optional<std::vector<FolderEntry>> ListFolder(const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<FolderEntry> entries;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        // Asked through the path, so that a link reports what it points to, at
        // full resolution (two logs written in the same second still differ).
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExW((folder + L"\\" + name).c_str(), GetFileExInfoStandard, &data)) {
            entries.push_back(
                FolderEntry{name, !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY),
                            Join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)});
        } else {
            entries.push_back(FolderEntry{name, false, std::nullopt});
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

}  // namespace os
