// Windows: the stand-ins for FiveM, Discord and Steam in the end-to-end tests.
#include "fake_fivem_harness_win.h"

#include "test_process_win.h"

#include <shellapi.h>

#include <filesystem>
#include <utility>

namespace {

bool SameText(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

// The full, long form of a path, so that it compares equal to what the system
// reports for a process image.
std::wstring LongPath(const std::wstring& path) {
    // Both calls return the needed size instead of the length when the buffer is too small, so a
    // result of MAX_PATH or more counts as failure, just like 0. An unusable full path gives the
    // input back unchanged.
    wchar_t full[MAX_PATH];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return path;
    wchar_t buffer[MAX_PATH];
    // The long form can only be found for a path that exists; otherwise the full path is the
    // answer.
    length = GetLongPathNameW(full, buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring(full);
}

// Gives nothing when the process has ended or may not be opened, which callers scanning a whole
// snapshot must expect and skip.
std::optional<std::wstring> ImagePath(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return std::nullopt;
    wchar_t buffer[MAX_PATH];
    // Goes in as the buffer's capacity and comes back as the number of characters without the
    // terminator.
    DWORD length = MAX_PATH;
    const BOOL ok = QueryFullProcessImageNameW(process, 0, buffer, &length);
    CloseHandle(process);
    if (!ok) return std::nullopt;
    return std::wstring(buffer, length);
}

// Drops the last separator too, so C:\a\b.exe gives C:\a, the form in which FakeFolder keeps its
// own path. A path without a separator gives an empty string.
std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Opening with append access alone puts the bytes at the end of the file, and the wide sharing
// lets a reader keep it open meanwhile. The file is created when missing; a partial write counts
// as failure.
bool AppendShared(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

}  // namespace

// These words are both the stem of the command file that Send writes and the role that
// WaitForStart looks for in started.txt, so a change here must be matched by the program that
// reads and writes those files.
const wchar_t* RoleName(FakeRole role) {
    switch (role) {
        case FakeRole::Launcher: return L"launcher";
        case FakeRole::Game: return L"game";
        case FakeRole::Updater: return L"updater";
        case FakeRole::Discord: return L"discord";
        case FakeRole::Steam: return L"steam";
    }
    return L"";
}

// ---- ProcessWatch ----

ProcessWatch::ProcessWatch(DWORD processId)
    : handle_(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, processId)),
      id_(processId) {}

// The handle has one owner: the source is left with null, so its destructor closes nothing. Its id
// stays readable.
ProcessWatch::ProcessWatch(ProcessWatch&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), id_(other.id_) {}

ProcessWatch& ProcessWatch::operator=(ProcessWatch&& other) noexcept {
    if (this != &other) {
        // The handle held so far must be closed before it is overwritten, or it would leak. The
        // self-check above keeps this from closing the very handle about to be taken over.
        if (handle_) CloseHandle(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        id_ = other.id_;
    }
    return *this;
}

ProcessWatch::~ProcessWatch() {
    if (handle_) CloseHandle(handle_);
}

// A wait of zero only asks: a time-out means the process has not ended. Unlike a test of the exit
// code, this is not misled by a process that ends with 259, the value of STILL_ACTIVE.
bool ProcessWatch::Running() const { return handle_ && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT; }

void ProcessWatch::End() const {
    if (Running()) {
        TerminateProcess(handle_, 1);
        // TerminateProcess returns before the process is really gone, so this gives it up to five
        // seconds to finish.
        WaitForSingleObject(handle_, 5000);
    }
}

// Waits first, because the exit code means something only after the end. An empty watch, a
// time-out and a failed query all give nothing.
std::optional<DWORD> ProcessWatch::WaitForExit(DWORD timeoutMs) const {
    if (!handle_ || WaitForSingleObject(handle_, timeoutMs) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(handle_, &code)) return std::nullopt;
    return code;
}

// ---- RegistryChanges ----

bool RegistryChanges::SetString(HKEY root, const std::wstring& key, const std::wstring& name,
                                const std::wstring& value) {
    // Remember the outermost missing key once, so that the whole new branch goes.
    for (std::size_t end = 0; end != std::wstring::npos;) {
        // Tests ever longer prefixes: for a\b\c these are a, a\b and a\b\c. At the last one find
        // returns npos, substr takes the whole key, and the loop condition ends the search.
        end = key.find(L'\\', end + 1);
        const std::wstring part = key.substr(0, end);
        HKEY probe = nullptr;
        if (RegOpenKeyExW(root, part.c_str(), 0, KEY_READ, &probe) == ERROR_SUCCESS) {
            RegCloseKey(probe);
            continue;
        }
        // Has to happen before RegCreateKeyExW below, which creates all missing levels and would
        // hide which of them are new.
        newKeys_.push_back({root, part});
        break;
    }
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
        return false;
    bool known = false;
    for (const OldValue& old : oldValues_)
        known = known || (old.root == root && SameText(old.key, key) && SameText(old.name, name));
    // Only the first write of a value saves what was there. Saving again on a second write would
    // record the test's own value as the original.
    if (!known) {
        OldValue old{root, key, name, false, 0, {}};
        DWORD size = 0;
        // The first query fetches just the type and size, the second fills the buffer made to fit.
        // A value that does not exist keeps existed false and is deleted at the end.
        if (RegQueryValueExW(handle, name.c_str(), nullptr, &old.type, nullptr, &size) == ERROR_SUCCESS) {
            old.existed = true;
            old.data.resize(size);
            RegQueryValueExW(handle, name.c_str(), nullptr, &old.type, old.data.data(), &size);
        }
        oldValues_.push_back(std::move(old));
    }
    // The size is in bytes and includes the terminating null: "ab" is stored as 6 bytes.
    const LSTATUS status = RegSetValueExW(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

RegistryChanges::~RegistryChanges() {
    // Values go back before the new keys are deleted, and both lists run backwards. A key recorded
    // later may lie inside an earlier one, as fivem\shell does in fivem, so the inner branch goes
    // first.
    for (auto old = oldValues_.rbegin(); old != oldValues_.rend(); ++old) {
        HKEY handle = nullptr;
        if (RegOpenKeyExW(old->root, old->key.c_str(), 0, KEY_WRITE, &handle) != ERROR_SUCCESS) continue;
        if (old->existed)
            RegSetValueExW(handle, old->name.c_str(), 0, old->type, old->data.data(),
                           static_cast<DWORD>(old->data.size()));
        else
            RegDeleteValueW(handle, old->name.c_str());
        RegCloseKey(handle);
    }
    for (auto key = newKeys_.rbegin(); key != newKeys_.rend(); ++key)
        RegDeleteTreeW(key->root, key->key.c_str());
}

// ---- FakeFolder ----

FakeFolder::FakeFolder(std::wstring folder) : folder_(std::move(folder)) {
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    // Comes after the creation because the long form needs an existing folder. Running and EndAll
    // compare process images with this form.
    folder_ = LongPath(folder_);
}

FakeFolder::~FakeFolder() {
    // Windows does not delete the executable of a running process, so the processes must end
    // before the folder can be removed.
    EndAll();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

// An existing file of that name is overwritten.
bool FakeFolder::Install(const std::wstring& exeName) const {
    return CopyFileW(FakeFiveMExecutable().c_str(), File(exeName).c_str(), FALSE) != 0;
}

ProcessWatch FakeFolder::Start(const std::wstring& exeName, const std::wstring& arguments) const {
    return StartProgram(File(exeName), arguments);
}

bool FakeFolder::Send(FakeRole role, const std::wstring& command) const {
    return AppendShared(File(std::wstring(RoleName(role)) + L".commands"), ToUtf8(command) + "\r\n");
}

std::vector<StartLine> FakeFolder::Started() const {
    std::vector<StartLine> lines;
    const std::string bytes = ReadShared(File(L"started.txt"));
    std::size_t start = 0;
    // Takes only lines closed by CR LF, so a last line still being written is left for a later
    // call.
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::wstring line = FromUtf8(bytes.substr(start, end - start));
        const std::size_t first = line.find(L' ');
        const std::size_t second = first == std::wstring::npos ? first : line.find(L' ', first + 1);
        // For "game 1234 x.exe -a" the spaces are at 4 and 9, giving the role game, the id 1234
        // and the rest, spaces included, as command line. A line with fewer than two spaces is
        // skipped.
        if (second == std::wstring::npos) continue;
        lines.push_back(
            {line.substr(0, first),
             static_cast<DWORD>(std::wcstoul(line.substr(first + 1, second - first - 1).c_str(), nullptr, 10)),
             line.substr(second + 1)});
    }
    return lines;
}

std::optional<StartLine> FakeFolder::WaitForStart(FakeRole role, std::size_t index, DWORD timeoutMs) const {
    std::optional<StartLine> found;
    WaitUntil(
        [&] {
            std::size_t seen = 0;
            // Each poll reads the file afresh and counts from zero. The counter moves only on
            // lines of the wanted role: after launcher, game, launcher, index 1 of the launcher is
            // the third line.
            for (const StartLine& line : Started())
                if (line.role == RoleName(role) && seen++ == index) found = line;
            return found.has_value();
        },
        timeoutMs);
    return found;
}

std::vector<DWORD> FakeFolder::Running(const std::wstring& exeName) const {
    std::vector<DWORD> found;
    for (const PROCESSENTRY32W& entry : ProcessSnapshot()) {
        // The cheap name test comes first, so that only likely processes are opened. The full path
        // then rules out programs of the same name running from elsewhere.
        if (!SameText(entry.szExeFile, exeName)) continue;
        const auto image = ImagePath(entry.th32ProcessID);
        if (image && SameText(LongPath(*image), File(exeName))) found.push_back(entry.th32ProcessID);
    }
    return found;
}

bool FakeFolder::WaitForRunning(const std::wstring& exeName, DWORD timeoutMs) const {
    return WaitUntil([&] { return !Running(exeName).empty(); }, timeoutMs);
}

bool FakeFolder::WaitUntilGone(const std::wstring& exeName, DWORD timeoutMs) const {
    return WaitUntil([&] { return Running(exeName).empty(); }, timeoutMs);
}

void FakeFolder::EndAll() const {
    // A launcher may start its game while it is being ended: look again until a
    // whole pass finds nothing.
    for (int pass = 0; pass < 10; ++pass) {
        bool ended = false;
        for (const PROCESSENTRY32W& entry : ProcessSnapshot()) {
            const auto image = ImagePath(entry.th32ProcessID);
            // The folder must match exactly, so programs in subfolders are not touched.
            if (!image || !SameText(FolderOf(LongPath(*image)), folder_)) continue;
            HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
            if (!process) continue;
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
            ended = true;
        }
        if (!ended) return;
    }
}

// ---- FakeGame, FakeDiscord, FakeSteam ----

FakeGame::FakeGame() : FakeFolder(temp.File(L"game")) {
    // The steps run in order and stop at the first failure, leaving ready_ false. What was already
    // registered is still undone by registry_.
    ready_ = Install(kLauncherExe) && Install(kGameExe) &&
             registry_.SetString(HKEY_CLASSES_ROOT, L"fivem", L"", L"URL:fivem protocol") &&
             registry_.SetString(HKEY_CLASSES_ROOT, L"fivem", L"URL Protocol", L"") &&
             registry_.SetString(HKEY_CLASSES_ROOT, L"fivem\\shell\\open\\command", L"", OpenCommand());
}

std::wstring FakeGame::OpenCommand() const { return L"\"" + File(kLauncherExe) + L"\" \"%1\""; }

FakeDiscord::FakeDiscord(const std::wstring& localAppData) : FakeFolder(localAppData + L"\\Discord") {
    ready_ = Install(L"Update.exe") && Install(L"Discord.exe");
}

FakeSteam::FakeSteam(const std::wstring& parent) : FakeFolder(parent + L"\\Steam") { ready_ = Install(L"steam.exe"); }

// For the folder C:\t\Steam this writes C:/t/Steam/steam.exe and C:/t/Steam.
bool FakeSteam::Register() {
    std::wstring folder = Path();
    for (wchar_t& c : folder)
        if (c == L'\\') c = L'/';
    return Register(folder + L"/steam.exe", folder);
}

bool FakeSteam::Register(const std::wstring& steamExe, const std::wstring& steamPath) {
    return registry_.SetString(HKEY_CURRENT_USER, L"SOFTWARE\\Valve\\Steam", L"SteamExe", steamExe) &&
           registry_.SetString(HKEY_CURRENT_USER, L"SOFTWARE\\Valve\\Steam", L"SteamPath", steamPath);
}

// ---- ScopedEnvironment ----

ScopedEnvironment::ScopedEnvironment(std::wstring name, const std::wstring& value) : name_(std::move(name)) {
    // With no buffer the call returns the size including the terminator, so a variable set to an
    // empty text gives 1 and an unset one 0. The second call returns the length without the
    // terminator, which trims the string.
    const DWORD size = GetEnvironmentVariableW(name_.c_str(), nullptr, 0);
    if (size > 0) {
        std::wstring old(size, L'\0');
        old.resize(GetEnvironmentVariableW(name_.c_str(), old.data(), size));
        old_ = old;
    }
    SetEnvironmentVariableW(name_.c_str(), value.c_str());
}

// A null value removes the variable, which restores one that was not set before.
ScopedEnvironment::~ScopedEnvironment() { SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr); }

// ---- free functions ----

std::wstring FakeFiveMExecutable() { return PathFromEnvironment(L"FAKE_FIVEM_EXE"); }

ProcessWatch StartProgram(const std::wstring& path, const std::wstring& arguments) {
    // The quotes keep a path with spaces together as the first argument. The string is not const
    // because CreateProcessW may write into the buffer it is given.
    std::wstring commandLine = L"\"" + path + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return ProcessWatch();
    // The thread handle is not needed, while the process handle passes to the returned
    // ProcessWatch, which closes it.
    CloseHandle(process.hThread);
    return ProcessWatch(process.hProcess, process.dwProcessId);
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    // The condition is tested before the clock, so it runs at least once even with a time-out of
    // 0, and once more after the last sleep.
    while (!condition()) {
        if (GetTickCount64() >= deadline) return false;
        Sleep(50);
    }
    return true;
}

bool OpenUrlThroughExplorer(const std::wstring& url) {
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring explorer = std::wstring(windows, length) + L"\\explorer.exe";
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The first flag asks for the process handle that the wait below needs; the second keeps an
    // error box from holding up an unattended test.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpFile = explorer.c_str();
    info.lpParameters = url.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return false;
    // A launch may succeed without yielding a process handle; there is then nothing to wait for,
    // and it counts as accepted.
    if (!info.hProcess) return true;
    // Explorer hands the URL on and ends; one that lingers is not left behind.
    const bool ended = WaitForSingleObject(info.hProcess, kFakeWaitMs) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hProcess);
    return ended;
}

std::wstring CitizenFxLogPath(const std::wstring& localAppData) {
    return localAppData + L"\\FiveM\\FiveM.app\\logs\\CitizenFX.log";
}

std::vector<PROCESSENTRY32W> ProcessSnapshot() {
    std::vector<PROCESSENTRY32W> entries;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return entries;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        entries.push_back(entry);
    CloseHandle(snapshot);
    return entries;
}

HWND FakeWindowOf(DWORD processId) { return VisibleWindowOf(processId, L"FakeFiveMWnd"); }

HWND WaitForFakeWindow(DWORD processId, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = FakeWindowOf(processId)) != nullptr; }, timeoutMs);
    return found;
}

HWND WaitForChild(HWND parent, const std::wstring& className, const std::wstring& text, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            // Looks at direct children only, not at deeper levels, and stops at the first match.
            // The class name is compared without regard to case, the text exactly.
            for (HWND child = GetWindow(parent, GW_CHILD); child && !found; child = GetWindow(child, GW_HWNDNEXT)) {
                wchar_t name[64];
                if (IsWindowVisible(child) && GetClassNameW(child, name, 64) && SameText(name, className) &&
                    WindowTextOf(child) == text)
                    found = child;
            }
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

std::wstring WindowTextOf(HWND window) {
    wchar_t buffer[1024];
    // Text beyond 1023 characters is cut off, as the buffer also holds the terminator.
    const int length = GetWindowTextW(window, buffer, 1024);
    return std::wstring(buffer, length > 0 ? length : 0);
}

std::string ReadShared(const std::wstring& path) {
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A missing file reads as empty, so pollers such as WaitForStart can begin before the first
    // copy has written anything.
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}
