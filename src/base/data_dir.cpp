/*
 * Picks the data folder from three candidates, creates it and offers the path helpers used for
 * that. InitialiseDataDir asks the system for the candidates and ChooseDataDir decides between
 * them without touching the system. The result stays in the global DataDir, so code that builds
 * paths from it has to run afterwards.
 */
#include "base/data_dir.h"

#include "os/environment.h"
#include "os/files.h"
#include "os/shell.h"

std::wstring DataDir;

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

std::wstring ChooseDataDir(const std::optional<std::wstring>& dataDirVariable,
                           const std::optional<std::wstring>& roamingFolder, const std::wstring& executablePath) {
    // An empty or overlong variable is treated like a missing one and the next rule applies; it is
    // not shortened.
    if (dataDirVariable && !dataDirVariable->empty() && dataDirVariable->size() <= 259) return *dataDirVariable;
    if (roamingFolder) return JoinPath(*roamingFolder, L"VRQ");
    return ParentFolder(executablePath);
}

void InitialiseDataDir() {
    DataDir = ChooseDataDir(os::EnvironmentVariable(L"VRQ_DATA_DIR"), os::RoamingAppDataFolder(), os::ExecutablePath());
    if (!DataDir.empty()) os::CreateFolderTree(DataDir);
}

// "C:\Apps\vrq.exe" gives "C:\Apps"; a bare "vrq.exe" has no separator and gives an empty string.
std::wstring ParentFolder(const std::wstring& path) {
    std::size_t end = path.size();
    // First the last component, then the separators before it.
    while (end > 0 && !IsSeparator(path[end - 1]))
        --end;
    while (end > 0 && IsSeparator(path[end - 1]))
        --end;
    return path.substr(0, end);
}

std::wstring FileNamePart(const std::wstring& path) {
    std::size_t begin = path.size();
    while (begin > 0 && !IsSeparator(path[begin - 1]))
        --begin;
    return path.substr(begin);
}

// "C:\Data\\" and "\VRQ" give "C:\Data\VRQ". An empty folder still gets the separator, so the
// result then starts with "\".
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    std::size_t end = folder.size();
    while (end > 0 && IsSeparator(folder[end - 1]))
        --end;
    std::size_t begin = 0;
    while (begin < name.size() && IsSeparator(name[begin]))
        ++begin;
    return folder.substr(0, end) + L"\\" + name.substr(begin);
}
