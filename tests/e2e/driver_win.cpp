// Windows: the end-to-end driver of vrq.exe.
#include "driver_win.h"

#include "test_process_win.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// What MatchBox looks for and what it found, handed through EnumWindows as one pointer. found must
// start null, as it stays untouched when nothing matches.
struct BoxSearch {
    DWORD processId;
    std::wstring caption;
    bool anyCaption;
    HWND found;
};

// Called by EnumWindows for each top-level window; FALSE ends the enumeration at the first match.
// #32770 is the system's dialog class, which message boxes use. An untitled window gives length 0
// and still counts, and the title has to be fetched before the comparison that reads it.
BOOL CALLBACK MatchBox(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[64];
    wchar_t caption[256];
    if (owner == search->processId && IsWindowVisible(window) && GetClassNameW(window, className, 64) &&
        std::wstring(className) == L"#32770" && GetWindowTextW(window, caption, 256) >= 0 &&
        (search->anyCaption || search->caption == caption)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Sends WM_GETTEXT itself because GetWindowTextW does not fetch the text of a control in another
// process. Text beyond 4095 characters is cut.
std::wstring WindowText(HWND window) {
    wchar_t buffer[4096];
    const LRESULT length = SendMessageW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer));
    return std::wstring(buffer, static_cast<std::size_t>(length));
}

}  // namespace

// A process a test left running is ended here with code 99, so it does not outlive its test; one
// that has already exited only has its handles closed.
VrqProcess::~VrqProcess() {
    if (process_.hProcess) {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }
}

// The variable is set in this process and inherited by the new one; a null dataDir removes it, and
// either way it stays so after the call.
bool VrqProcess::Start(const wchar_t* dataDir, const std::wstring& executable) {
    SetEnvironmentVariableW(L"VRQ_DATA_DIR", dataDir);
    // CreateProcessW may write to its command line, hence a buffer of our own; the quotes keep a
    // path with spaces in one piece.
    std::wstring commandLine = L"\"" + executable + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
        return false;
    WaitForInputIdle(process_.hProcess, 20000);
    // Up to 300 looks 100 ms apart, about 30 s, on top of the wait for idle.
    for (int i = 0; i < 300 && !window_; ++i) {
        window_ = VisibleWindowOf(process_.dwProcessId, L"VRQNativeWindow");
        if (!window_) Sleep(100);
    }
    if (window_) Sync();
    return window_ != nullptr;
}

// After a time-out the process is still running, and the destructor ends it.
int VrqProcess::Close() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<int>(code);
}

// Termination is only requested by the first call; the wait confirms that the process has gone and
// its files are released.
bool VrqProcess::Kill() {
    TerminateProcess(process_.hProcess, 99);
    return WaitForSingleObject(process_.hProcess, 20000) == WAIT_OBJECT_0;
}

bool VrqProcess::Running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

// Walks the direct children from sibling to sibling, so controls nested inside another control are
// not listed.
std::vector<ChildInfo> VrqProcess::Children() const {
    std::vector<ChildInfo> children;
    for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        ChildInfo info{child, GetDlgCtrlID(child), L"", WindowText(child), GetWindowLongW(child, GWL_STYLE), {}};
        wchar_t className[64];
        GetClassNameW(child, className, 64);
        info.className = className;
        GetWindowRect(child, &info.rect);
        // A RECT is two points in a row, so mapping 2 points turns both corners from screen into
        // client coordinates.
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&info.rect), 2);
        children.push_back(info);
    }
    return children;
}

std::wstring VrqProcess::Text(int id) const { return WindowText(Control(id)); }

// Sent, not posted: the system copies the text into the other process, and the string stays alive
// until the call returns.
void VrqProcess::SetText(int id, const std::wstring& text) const {
    SendMessageW(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool VrqProcess::Checked(int id) const { return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The sent click returns after its handler has run; Sync then lets messages the handler posted be
// taken too.
void VrqProcess::Click(int id) const {
    SendMessageW(Control(id), BM_CLICK, 0, 0);
    Sync();
}

// Posted, so the test goes on while the box is open and can find it with WaitForBox.
void VrqProcess::ClickLater(int id) const { PostMessageW(Control(id), BM_CLICK, 0, 0); }

// Only the notification is sent; the real focus does not move.
void VrqProcess::LeaveEdit(int id) const {
    SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(Control(id)));
}

// Looks at least once, even with a time-out of 0, then every 50 ms.
HWND VrqProcess::WaitForBox(const std::wstring& caption, DWORD timeoutMs) const {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    do {
        BoxSearch search{process_.dwProcessId, caption, false, nullptr};
        EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        Sleep(50);
    } while (GetTickCount64() < deadline);
    return nullptr;
}

// One pass without waiting; the empty caption is not compared.
HWND VrqProcess::OpenBox() const {
    BoxSearch search{process_.dwProcessId, L"", true, nullptr};
    EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring VrqProcess::BoxText(HWND box) const {
    // The message text is the box's static child (id 0xFFFF).
    return WindowText(GetDlgItem(box, 0xFFFF));
}

// Posted, then waits up to 5 s for the box to go. Sync follows so that the code that opened the
// box can run on before the test looks at its effects.
void VrqProcess::Answer(HWND box, int buttonId) const {
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, buttonId)));
    for (int i = 0; i < 100 && IsWindow(box); ++i)
        Sleep(50);
    Sync();
}

void VrqProcess::Sync() const {
    // A sent message is handled after the messages posted before it have been
    // taken from the queue of the window's thread only when that thread is idle;
    // wait for idle first, then round-trip once.
    WaitForInputIdle(process_.hProcess, 30000);
    DWORD_PTR ignored;
    // The time limit keeps a hung window from blocking the test for good.
    SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored);
}

RECT VrqProcess::WindowRect() const {
    RECT r;
    GetWindowRect(window_, &r);
    return r;
}

RECT VrqProcess::ClientRectOf(int id) const {
    RECT r;
    GetWindowRect(Control(id), &r);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::wstring VrqExecutable() { return PathFromEnvironment(L"VRQ_EXE"); }

std::wstring BareVrqExecutable() { return WindowsPath(VRQ_BARE_EXE); }

// Binary mode keeps CR LF as written, which ReadLines splits on; a file that cannot be opened
// reads as empty.
std::string ReadBytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A last line without CR LF is kept and a final CR LF adds no empty line: both "a\r\nb" and
// "a\r\nb\r\n" give "a" and "b".
std::vector<std::string> ReadLines(const std::wstring& path) {
    std::vector<std::string> lines;
    const std::string bytes = ReadBytes(path);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::size_t CountLogMessage(const std::wstring& logPath, const std::string& message) {
    std::size_t count = 0;
    // The time prefix takes 22 bytes and the rest must equal the message as a whole. The size
    // check comes first because compare throws when it starts beyond the end.
    for (const std::string& line : ReadLines(logPath))
        count += line.size() >= 22 && line.compare(22, std::string::npos, message) == 0;
    return count;
}

// Reads the whole file again on every poll and counts lines that were there before the call, so
// waiting for a repeat needs a higher count.
bool WaitForLogMessage(const std::wstring& logPath, const std::string& message, DWORD timeoutMs, std::size_t count) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (CountLogMessage(logPath, message) < count) {
        if (GetTickCount64() >= deadline) return false;
        Sleep(100);
    }
    return true;
}
