#include "base/file_within_cap.h"

#include "base/activity_log.h"
#include "os/files.h"

std::optional<std::string> ReadFileWithinCap(const std::wstring& path, std::uint64_t cap,
                                             const std::wstring& shownName) {
    const os::OwnedFile file(os::OpenForSharedReading(path));
    if (!file) return std::nullopt;
    const std::optional<std::uint64_t> size = os::SizeOf(file.Get());
    if (!size) return std::nullopt;
    if (*size > cap) {
        LogActivity(L"Arquivo ignorado: " + shownName + L" tem " + std::to_wstring(*size) +
                    L" bytes, acima do limite de " + std::to_wstring(cap) + L" bytes.");
        return std::nullopt;
    }
    // The size read from the same open file: bytes written after it wait for the next start.
    std::string bytes = os::ReadAt(file.Get(), 0, static_cast<std::size_t>(*size));
    if (bytes.size() != *size) return std::nullopt;
    return bytes;
}
