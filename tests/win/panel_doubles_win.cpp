// Windows: recording stand-ins for the panel commands and the message boxes, so
// that the host's tests see what it handed on and never wait on a dialog.
#include "panel_doubles_win.h"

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
    PanelCommandCalls().push_back({window, text});
}

namespace os {

BoxAnswer ShowMessageBox(const std::wstring& text, const std::wstring& caption, BoxStyle style) {
    ShownBoxes().push_back({text, caption, style});
    return style == BoxStyle::WarningOk ? BoxAnswer::Ok : BoxAnswer::No;
}

}  // namespace os
