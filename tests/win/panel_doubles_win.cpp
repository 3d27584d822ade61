// Windows: recording stand-ins for the panel commands and the message boxes, so
// that the host's tests see what it handed on and never wait on a dialog.
#include "panel_doubles_win.h"

#include <cstddef>

#include "fake_webview2_record_win.h"
#include "panel/panel_bridge.h"

std::vector<PanelCommandCall>& PanelCommandCalls() {
    static std::vector<PanelCommandCall> calls;
    return calls;
}

std::vector<ShownBox>& ShownBoxes() {
    static std::vector<ShownBox> boxes;
    return boxes;
}

void HandlePanelCommand(os::WindowHandle window, const std::wstring& text) {
    wchar_t path[1024];
    const DWORD length = GetEnvironmentVariableW(L"VRQ_FAKE_WEBVIEW2_RECORD", path, 1024);
    std::ptrdiff_t open = 0;
    if (length > 0 && length < 1024)
        for (const std::string& line : FakeWebView2Record(path))
            open += (line.rfind("page-message\t", 0) == 0) - (line.rfind("page-message-handled\t", 0) == 0);
    PanelCommandCalls().push_back({window, text, open > 0});
}

namespace os {

BoxAnswer ShowMessageBox(const std::wstring& text, const std::wstring& caption, BoxStyle style) {
    ShownBoxes().push_back({text, caption, style});
    return style == BoxStyle::WarningOk ? BoxAnswer::Ok : BoxAnswer::No;
}

}  // namespace os
