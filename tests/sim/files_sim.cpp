// Simulated files: real files in the machine's temporary folder, with locks
// and faults on top.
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

namespace sim {

std::wstring TempFolder() { return detail::State().tempFolder; }

std::optional<std::string> FileBytes(const std::wstring& path) {
    std::ifstream in(HostPath(path), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutFile(const std::wstring& path, const std::string& bytes) {
    const fs::path host(HostPath(path));
    std::error_code ignored;
    fs::create_directories(host.parent_path(), ignored);
    std::ofstream(host, std::ios::binary | std::ios::trunc) << bytes;
}

bool FileExists(const std::wstring& path) {
    std::error_code error;
    return fs::exists(fs::path(HostPath(path)), error);
}

void LockFile(const std::wstring& path) { detail::State().lockedFiles.insert(HostPath(path)); }

}  // namespace sim

namespace os {

std::optional<std::string> ReadFileBytes(const std::wstring& path) {
    if (ShouldFail("ReadFileBytes") || IsLocked(path)) return std::nullopt;
    return sim::FileBytes(path);
}

bool WriteFileBytes(const std::wstring& path, std::string_view bytes) {
    if (ShouldFail("WriteFileBytes") || IsLocked(path)) return false;
    std::ofstream out(HostPath(path), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

bool AppendFileBytes(const std::wstring& path, std::string_view bytes) {
    if (ShouldFail("AppendFileBytes") || IsLocked(path)) return false;
    std::ofstream out(HostPath(path), std::ios::binary | std::ios::app);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

void CreateFolderTree(const std::wstring& path) {
    if (ShouldFail("CreateFolderTree")) return;
    std::error_code ignored;
    fs::create_directories(fs::path(HostPath(path)), ignored);
}

}  // namespace os
