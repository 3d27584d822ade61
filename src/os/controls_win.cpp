// Windows: the main window's child controls through their ids.
#include "os/controls.h"

#include <map>

#include "os/main_window_handle_win.h"
#include "os/native_handles_win.h"

namespace os {
namespace {

// Null until SetMainWindowHandle has run; before that, Control finds nothing and ShowMessageBox
// opens a box without an owner.
HWND g_mainWindow = nullptr;
// The controls live as long as the main window, so each is looked up once:
// GetDlgItem walks the window's children, which under Wine is a server round
// trip on every call, and the monitor tick reads several controls every 250 ms.
std::map<int, HWND> g_controls;

// Misses are not stored, so a control asked for before it exists is found once it has been
// created. The map has no lock, so functions that come through here belong on one thread;
// PostToMainWindow does not use it.
HWND Control(int controlId) {
    const auto known = g_controls.find(controlId);
    if (known != g_controls.end()) return known->second;
    HWND control = GetDlgItem(g_mainWindow, controlId);
    if (control) g_controls.emplace(controlId, control);
    return control;
}

}  // namespace

// The cached handles belong to the previous window, so they are dropped together with it.
void SetMainWindowHandle(HWND window) {
    g_mainWindow = window;
    g_controls.clear();
}

HWND MainWindowHandle() { return g_mainWindow; }

bool PostToMainWindow(unsigned message, std::uintptr_t value) {
    return PostMessageW(g_mainWindow, message, 0, static_cast<LPARAM>(value)) != FALSE;
}

bool ControlExists(int controlId) { return Control(controlId) != nullptr; }

// For five characters the buffer holds six, the last for the terminator, and got is 5. The final
// resize uses got rather than length, because the text may have become shorter in between. A
// missing control gives an empty string.
std::wstring ReadControlText(int controlId) {
    HWND control = Control(controlId);
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(control, text.data(), length + 1);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

void SetControlText(int controlId, const std::wstring& text) { SetWindowTextW(Control(controlId), text.c_str()); }

// The third, indeterminate state of a check box counts as not checked.
bool IsControlChecked(int controlId) { return SendMessageW(Control(controlId), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetControlChecked(int controlId, bool checked) {
    SendMessageW(Control(controlId), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void EnableControl(int controlId, bool enabled) { EnableWindow(Control(controlId), enabled ? TRUE : FALSE); }

void ShowControl(int controlId, bool shown) { ShowWindow(Control(controlId), shown ? SW_SHOW : SW_HIDE); }

std::size_t EditTextLength(int controlId) { return static_cast<std::size_t>(GetWindowTextLengthW(Control(controlId))); }

std::size_t EditTextLimit(int controlId) {
    return static_cast<std::size_t>(SendMessageW(Control(controlId), EM_GETLIMITTEXT, 0, 0));
}

void ReplaceEditRange(int controlId, std::size_t start, std::size_t end, const std::wstring& text) {
    HWND control = Control(controlId);
    // Selecting comes first because EM_REPLACESEL acts on the selection. With abcdef, start 2, end
    // 4 and the text X, the result is abXef; equal positions insert. FALSE keeps the change out of
    // the undo buffer.
    SendMessageW(control, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
    SendMessageW(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(control, EM_SCROLLCARET, 0, 0);
}

void HideLaidOutControls(WindowHandle window) {
    // Walks direct children only. Hiding a window leaves the sibling order alone, so the loop can
    // go on from it.
    for (HWND child = GetWindow(NativeWindow(window), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetPropW(child, kLayoutProperty)) ShowWindow(child, SW_HIDE);
}

void RepaintWindow(WindowHandle window) { InvalidateRect(NativeWindow(window), nullptr, TRUE); }

}  // namespace os
