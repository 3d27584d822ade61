// Windows: enumeration of the desktop's top-level windows.
#include "os/window_list.h"

#include <windows.h>

#include "os/native_handles_win.h"

namespace os {
namespace {

// Turns window handles and Win32 queries into the plain values of the header. The two enumerations
// run synchronously: each passes the address of its vector as the LPARAM, and a callback appends
// to it before the enumerating call returns. The other functions ask about one handle at a time
// and keep no state, so each answer may be out of date as soon as it is given.
BOOL CALLBACK CollectChild(HWND child, LPARAM param) {
    wchar_t className[80];
    wchar_t text[1024];
    const int classLength = GetClassNameW(child, className, 80);
    const int textLength = GetWindowTextW(child, text, 1024);
    reinterpret_cast<std::vector<ChildControl>*>(param)->push_back(
        ChildControl{std::wstring(className, classLength > 0 ? classLength : 0),
                     std::wstring(text, textLength > 0 ? textLength : 0)});
    // TRUE asks for the next window; FALSE would end the enumeration here.
    return TRUE;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
    reinterpret_cast<std::vector<WindowHandle>*>(param)->push_back(PortableWindow(window));
    return TRUE;
}

}  // namespace

void TopLevelWindows(std::vector<WindowHandle>& windows) {
    // Clearing keeps the vector's capacity, so repeated listings rarely allocate.
    windows.clear();
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
}

// One read of the style tells both: for a window whose parent is the desktop,
// IsWindowVisible and IsIconic come down to these two bits. A window that is
// gone reads as style 0.
ShowState WindowShowState(WindowHandle window) {
    const LONG style = GetWindowLongW(NativeWindow(window), GWL_STYLE);
    return ShowState{(style & WS_VISIBLE) != 0, (style & WS_MINIMIZE) != 0};
}

std::uint32_t WindowOwnerProcessId(WindowHandle window) {
    // Remains 0 when the call finds no window, which is the answer the header promises.
    DWORD owner = 0;
    GetWindowThreadProcessId(NativeWindow(window), &owner);
    return owner;
}

bool WindowExists(WindowHandle window) { return IsWindow(NativeWindow(window)) != FALSE; }

std::optional<ClientSize> WindowClientSize(WindowHandle window) {
    RECT client;
    if (!GetClientRect(NativeWindow(window), &client)) return std::nullopt;
    return ClientSize{client.right - client.left, client.bottom - client.top};
}

bool WindowAnswers(WindowHandle window, std::uint32_t timeoutMs) {
    DWORD_PTR result = 0;
    // WM_NULL asks nothing of the receiver, so only the call's own success counts and result is
    // ignored. A time-out gives zero, as does a hung or vanished window.
    return SendMessageTimeoutW(NativeWindow(window), WM_NULL, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, timeoutMs,
                               &result) != 0;
}

std::wstring WindowTitle(WindowHandle window) {
    wchar_t title[512];
    // For another process's top-level window this reads the stored caption without sending a
    // message, so a hung window does not block it.
    const int length = GetWindowTextW(NativeWindow(window), title, 512);
    // A length of 0 stands for an untitled window and for a failure alike; both give an empty
    // title.
    return std::wstring(title, length > 0 ? length : 0);
}

std::vector<ChildControl> DescendantControls(WindowHandle window) {
    std::vector<ChildControl> children;
    EnumChildWindows(NativeWindow(window), CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

}  // namespace os
