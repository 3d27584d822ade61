/*
 * Starts a companion application unless it already runs, trying one route after another until the
 * shell accepts one. For Steam the installed executable comes first, found through the registry or
 * the usual folders; then come the protocol URL and the relative path under each base folder.
 * Success means only that the shell took the request, not that the process has appeared.
 */
#include "monitor/dependency_launch.h"

#include <optional>

#include "base/activity_log.h"
#include "base/data_dir.h"
#include "monitor/process_inspection.h"
#include "monitor/shared_look.h"
#include "os/environment.h"
#include "os/registry.h"
#include "os/shell.h"

namespace {

// A base folder counts only when its variable holds 1 to 32767 characters.
std::optional<std::wstring> BaseFolder(const wchar_t* variable) {
    const auto value = os::EnvironmentVariable(variable);
    if (!value || value->empty() || value->size() > 32767) return std::nullopt;
    return value;
}

// ShellExecute reports success by a value above 32; values up to 32 are error codes.
bool Accepted(std::intptr_t result) { return result > 32; }

// Whatever the shell answers, a program may be starting: the next question looks again.
std::intptr_t OpenThroughShell(const std::wstring& file, const std::wstring& parameters) {
    const std::intptr_t result = os::ShellOpen(file, parameters);
    SystemChanged();
    return result;
}

}  // namespace

std::wstring FindSteamExecutable() {
    // SteamExe names the file itself, while SteamPath names only its folder. Each result must
    // exist on disk, so an entry left behind by a removed installation does not end the search.
    for (const wchar_t* key : {L"SOFTWARE\\Valve\\Steam", L"SOFTWARE\\WOW6432Node\\Valve\\Steam"}) {
        const auto exe = os::ReadUserRegistryString(key, L"SteamExe");
        if (exe && os::PathExists(*exe)) return *exe;
        if (const auto folder = os::ReadUserRegistryString(key, L"SteamPath")) {
            const std::wstring candidate = JoinPath(*folder, L"steam.exe");
            if (os::PathExists(candidate)) return candidate;
        }
    }
    for (const wchar_t* variable : {L"ProgramFiles(x86)", L"ProgramFiles", L"LOCALAPPDATA"}) {
        const auto base = BaseFolder(variable);
        if (!base) continue;
        const std::wstring candidate = JoinPath(JoinPath(*base, L"Steam"), L"steam.exe");
        if (os::PathExists(candidate)) return candidate;
    }
    return std::wstring();
}

// A refused route is not final: control falls through to the next one, and false is returned only
// when none was accepted.
bool LaunchDependency(const std::wstring& exeName, const std::wstring& protocolUrl, const std::wstring& relativePath) {
    if (IsProcessRunning(exeName)) return true;
    // The comparison is case-sensitive, as is the one for discord.exe below, so callers must pass
    // these names in lower case.
    if (exeName == L"steam.exe") {
        const std::wstring path = FindSteamExecutable();
        if (!path.empty()) {
            const std::intptr_t result = OpenThroughShell(path, L"");
            if (Accepted(result)) {
                LogActivity(L"Steam: executavel localizado e abertura solicitada; aguardando processo.");
                return true;
            }
            LogActivity(L"Steam: falha ao executar arquivo instalado. Codigo ShellExecute: " +
                        std::to_wstring(static_cast<long long>(result)));
        } else {
            LogActivity(L"Steam: caminho de instalacao nao encontrado no registro ou pastas comuns.");
        }
    }
    // An accepted protocol ends the search, even if the handler behind it then starts nothing. An
    // empty URL skips this route.
    if (!protocolUrl.empty()) {
        const std::intptr_t result = OpenThroughShell(protocolUrl, L"");
        if (Accepted(result)) {
            LogActivity(exeName + L": protocolo aceito pelo Windows; aguardando processo.");
            return true;
        }
        LogActivity(exeName + L": protocolo recusado. Codigo ShellExecute: " +
                    std::to_wstring(static_cast<long long>(result)));
    }
    for (const wchar_t* variable : {L"LOCALAPPDATA", L"APPDATA", L"ProgramFiles(x86)", L"ProgramFiles"}) {
        const auto base = BaseFolder(variable);
        if (!base) continue;
        const std::wstring candidate = JoinPath(*base, relativePath);
        if (!os::PathExists(candidate)) continue;
        // Discord's Update.exe is an updater that starts the application only when told which one,
        // hence the extra argument. Other files are opened without parameters.
        const bool discordUpdater = exeName == L"discord.exe" && FileNamePart(candidate) == L"Update.exe";
        // A file that exists but is refused does not stop the loop; the next base folder is tried.
        if (Accepted(OpenThroughShell(candidate, discordUpdater ? L"--processStart Discord.exe" : L""))) {
            LogActivity(exeName + L": abertura solicitada pelo executavel encontrado.");
            return true;
        }
    }
    return false;
}
