#include "base/player_file.h"

#include "base/data_dir.h"
#include "base/file_within_cap.h"
#include "os/environment.h"
#include "os/shell.h"

PlayerFileCopies ReadPlayerFile(const std::wstring& name, std::uint64_t cap) {
    const std::wstring own = DataDir + L"\\" + name;
    const std::wstring beside = JoinPath(ParentFolder(os::ExecutablePath()), name);
    // Named as the load lines name them, whatever DataDir is.
    std::optional<std::string> shipped = ReadFileWithinCap(beside, cap, name + L" ao lado do vrq.exe");
    // A copy that fails is no error: the shipped file is still read.
    if (shipped && !os::PathExists(own)) os::CopyFileIfMissing(beside, own);
    return {ReadFileWithinCap(own, cap, L"%APPDATA%\\VRQ\\" + name), std::move(shipped)};
}
