// Stand-in for the programs VRQ watches and starts: the FiveM launcher and game
// process, Discord's updater and Discord, and Steam. The file name picks the role.
// Each start is recorded in started.txt beside the program; the end-to-end tests
// drive the running program by appending lines to <role>.commands beside it.
// Started on fivem://connect/host:port, the launcher joins (starts its game
// process) only when that port accepts a connection; otherwise it logs the
// client's own failure and stays at its menu.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const wchar_t kWindowClass[] = L"FakeFiveMWnd";
const wchar_t kHiddenClass[] = L"FakeFiveMHidden";
const UINT_PTR kPollTimer = 1;

struct Fake {
    std::wstring folder;  // with a trailing backslash
    std::string role;
    std::size_t linesDone = 0;
    HWND window = nullptr;  // the visible one, made by "window"
    int children = 0;
    HANDLE log = INVALID_HANDLE_VALUE;
} fake;

std::wstring Wide(const std::string& utf8) {
    std::wstring text(utf8.size(), L'\0');
    text.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                                    static_cast<int>(text.size())));
    return text;
}

std::string Utf8(const std::wstring& text) {
    std::string bytes(text.size() * 3, '\0');
    bytes.resize(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                                     static_cast<int>(bytes.size()), nullptr, nullptr));
    return bytes;
}

std::string RoleOf(std::wstring name) {
    for (wchar_t& c : name)
        c = towlower(c);
    if (name == L"fivem.exe") return "launcher";
    if (name.find(L"gtaprocess") != std::wstring::npos) return "game";
    if (name == L"update.exe") return "updater";
    if (name == L"discord.exe") return "discord";
    if (name == L"steam.exe") return "steam";
    return "";
}

// Several fakes may start at the same moment: each line is one write to a file
// opened for appending with full sharing and closed at once, retried while
// another start holds it in a way that refuses us.
void AppendStartLine() {
    const std::string line =
        fake.role + " " + std::to_string(GetCurrentProcessId()) + " " + Utf8(GetCommandLineW()) + "\r\n";
    const std::wstring path = fake.folder + L"started.txt";
    for (int attempt = 0; attempt < 50; ++attempt) {
        HANDLE file =
            CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            CloseHandle(file);
            return;
        }
        Sleep(20);
    }
}

// The complete lines of the command file; a line still being written has no LF yet.
std::vector<std::string> CommandLines() {
    std::vector<std::string> lines;
    const std::wstring path = fake.folder + Wide(fake.role) + L".commands";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lines;
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool StartSibling(const std::wstring& exeName) {
    const std::wstring path = fake.folder + exeName;
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, fake.folder.c_str(),
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// Shown with exactly the client size asked for: the frame is measured after
// creation, since the system's metrics may differ from AdjustWindowRectEx's.
void ShowGameWindow(int width, int height, const std::wstring& title) {
    const DWORD style = WS_OVERLAPPEDWINDOW;
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    if (!fake.window) {
        fake.window = CreateWindowExW(0, kWindowClass, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                                      frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        if (!fake.window) return;
    }
    SetWindowTextW(fake.window, title.c_str());
    RECT outer;
    RECT client;
    GetWindowRect(fake.window, &outer);
    GetClientRect(fake.window, &client);
    SetWindowPos(fake.window, nullptr, 0, 0, (outer.right - outer.left) - client.right + width,
                 (outer.bottom - outer.top) - client.bottom + height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(fake.window, SW_SHOW);
    UpdateWindow(fake.window);
}

void AddChild(const wchar_t* className, const std::wstring& text) {
    if (!fake.window) return;
    RECT client;
    GetClientRect(fake.window, &client);
    const DWORD style = WS_CHILD | WS_VISIBLE | (className[0] == L'B' ? BS_PUSHBUTTON : SS_LEFT);
    CreateWindowExW(0, className, text.c_str(), style, 10, 10 + 30 * fake.children, client.right - 20, 24, fake.window,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + fake.children)), GetModuleHandleW(nullptr),
                    nullptr);
    ++fake.children;
}

// The real client keeps its log open while it runs and lets others read it.
void AppendLog(const std::string& text) {
    if (fake.log == INVALID_HANDLE_VALUE) {
        wchar_t localAppData[MAX_PATH];
        const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", localAppData, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return;
        const std::filesystem::path logs = std::filesystem::path(localAppData) / L"FiveM" / L"FiveM.app" / L"logs";
        std::error_code ignored;
        std::filesystem::create_directories(logs, ignored);
        fake.log = CreateFileW((logs / L"CitizenFX.log").c_str(), FILE_APPEND_DATA,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (fake.log == INVALID_HANDLE_VALUE) return;
    }
    const std::string line = text + "\r\n";
    DWORD written = 0;
    WriteFile(fake.log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    FlushFileBuffers(fake.log);
}

[[noreturn]] void Exit(UINT code) {
    if (fake.log != INVALID_HANDLE_VALUE) CloseHandle(fake.log);
    ExitProcess(code);
}

// One command line: a verb, then its arguments; an unknown verb does nothing.
void Execute(const std::string& line) {
    const std::size_t space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (verb == "start-game" && fake.role == "launcher") {
        StartSibling(L"FiveM_b2699_GTAProcess.exe");
    } else if (verb == "window") {
        char* end = nullptr;
        const long width = std::strtol(rest.c_str(), &end, 10);
        const long height = std::strtol(end, &end, 10);
        ShowGameWindow(width, height, Wide(*end == ' ' ? end + 1 : end));
    } else if (verb == "static") {
        AddChild(L"Static", Wide(rest));
    } else if (verb == "button") {
        AddChild(L"Button", Wide(rest));
    } else if (verb == "log") {
        AppendLog(rest);
    } else if (verb == "hang") {
        // The commands run on the window's thread: sleeping here is a hung game.
        Sleep(static_cast<DWORD>(std::strtoul(rest.c_str(), nullptr, 10) * 1000));
    } else if (verb == "minimise") {
        if (fake.window) ShowWindow(fake.window, SW_MINIMIZE);
    } else if (verb == "restore") {
        if (fake.window) ShowWindow(fake.window, SW_RESTORE);
    } else if (verb == "exit") {
        Exit(static_cast<UINT>(std::strtoul(rest.c_str(), nullptr, 10)));
    }
}

void RunNewCommands() {
    const std::vector<std::string> lines = CommandLines();
    while (fake.linesDone < lines.size())
        Execute(lines[fake.linesDone++]);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (wParam == kPollTimer) RunNewCommands();
            return 0;
        case WM_CLOSE:
            // Closing the game's window ends the game, as with the real client.
            PostQuitMessage(0);
            return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The address after fivem://connect/ among the arguments; empty without one.
std::wstring ConnectAddress() {
    const std::wstring prefix = L"fivem://connect/";
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring address;
    for (int i = 1; args && i < count; ++i)
        if (_wcsnicmp(args[i], prefix.c_str(), prefix.size()) == 0) address = args[i] + prefix.size();
    LocalFree(args);
    while (!address.empty() && address.back() == L'/')
        address.pop_back();
    return address;
}

enum class Join { Joined, Refused, Unresolved };

// What the client's handshake meets: a port that accepts within 3 s, or not.
Join TryJoin(const std::wstring& host, const std::wstring& port) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return Join::Refused;
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    ADDRINFOW* addresses = nullptr;
    Join outcome = Join::Unresolved;
    if (GetAddrInfoW(host.c_str(), port.c_str(), &hints, &addresses) == 0) {
        outcome = Join::Refused;
        for (ADDRINFOW* a = addresses; a && outcome == Join::Refused; a = a->ai_next) {
            SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
            if (s == INVALID_SOCKET) continue;
            u_long nonBlocking = 1;
            ioctlsocket(s, FIONBIO, &nonBlocking);
            if (connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0) {
                outcome = Join::Joined;
            } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
                fd_set writable;
                fd_set failed;
                FD_ZERO(&writable);
                FD_ZERO(&failed);
                FD_SET(s, &writable);
                FD_SET(s, &failed);
                timeval limit{3, 0};
                if (select(0, nullptr, &writable, &failed, &limit) > 0 && FD_ISSET(s, &writable) &&
                    !FD_ISSET(s, &failed))
                    outcome = Join::Joined;
            }
            closesocket(s);
        }
        FreeAddrInfoW(addresses);
    }
    WSACleanup();
    return outcome;
}

// The real client's lines (NetLibrary's OnConnectionError, as its console writes
// them into CitizenFX.log) when the handshake finds nobody, or no address.
void JoinOrStayAtTheMenu(const std::wstring& address) {
    const std::size_t colon = address.rfind(L':');
    const std::wstring host = colon == std::wstring::npos ? address : address.substr(0, colon);
    const std::wstring port = colon == std::wstring::npos ? L"30120" : address.substr(colon + 1);
    const DWORD began = GetTickCount();
    switch (TryJoin(host, port)) {
        case Join::Joined: StartSibling(L"FiveM_b2699_GTAProcess.exe"); break;
        case Join::Refused:
            AppendLog(
                "[     61002] [b2699_GTAProcess]  UV loop: httpClient/ OnConnectionError: Failed handshake to "
                "server http://" +
                Utf8(host) + ":" + Utf8(port) + "/ - Failed to connect to " + Utf8(host) + " port " + Utf8(port) +
                " after " + std::to_string(GetTickCount() - began) +
                " ms: Couldn't connect to server - CURL error code 7 (Couldn't connect to server).");
            break;
        case Join::Unresolved:
            AppendLog("[     61002] [b2699_GTAProcess]  UV loop: httpClient/ OnConnectionError: Couldn't resolve URL " +
                      Utf8(address) + ".");
            break;
    }
}

// Discord's Update.exe --processStart X.exe: start X.exe beside it and leave.
int RunUpdater() {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    int code = 2;
    for (int i = 1; args && i + 1 < count; ++i)
        if (_wcsicmp(args[i], L"--processStart") == 0) code = StartSibling(args[i + 1]) ? 0 : 1;
    LocalFree(args);
    return code;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring self(path, length);
    const std::size_t slash = self.find_last_of(L'\\');
    fake.folder = self.substr(0, slash + 1);
    fake.role = RoleOf(self.substr(slash + 1));
    if (fake.role.empty()) return 3;
    if (fake.role == "updater") {
        AppendStartLine();
        return RunUpdater();
    }

    // Lines already in the file were meant for an earlier run of this role.
    // They are counted before the start line is written, so a test that waits
    // for that line and then appends is always heard.
    fake.linesDone = CommandLines().size();
    AppendStartLine();
    if (fake.role == "launcher") {
        const std::wstring address = ConnectAddress();
        if (!address.empty()) JoinOrStayAtTheMenu(address);
    }

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);
    windowClass.lpszClassName = kHiddenClass;
    RegisterClassExW(&windowClass);

    // A hidden window of its own keeps every role alive and polling, with or
    // without a visible window.
    HWND hidden = CreateWindowExW(0, kHiddenClass, Wide(fake.role).c_str(), WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                                  nullptr, instance, nullptr);
    if (!hidden) return 4;
    SetTimer(hidden, kPollTimer, 100, nullptr);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    Exit(static_cast<UINT>(message.wParam));
}
