// Loading crashes.tsv from the data folder and from beside the executable.
#include "app/data_dir.h"
#include "detect/crash_rules.h"
#include "os/environment.h"
#include "os/files.h"
#include "os/shell.h"

void LoadCrashRules() {
    crashRules.clear();
    const std::wstring own = DataDir + L"\\crashes.tsv";
    const std::wstring beside = JoinPath(ParentFolder(os::ExecutablePath()), L"crashes.tsv");
    // The player's copy is never overwritten; a copy that fails is no error.
    if (!os::PathExists(own) && os::PathExists(beside)) os::CopyFileIfMissing(beside, own);
    for (const std::wstring& path : {own, beside})
        if (const auto bytes = os::ReadFileBytes(path)) AddCrashRules(*bytes);
}
