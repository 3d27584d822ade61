// Windows: message boxes owned by the main window.
#include "os/dialogs.h"

#include "os/main_window_handle_win.h"

namespace os {

BoxAnswer ShowMessageBox(const std::wstring& text, const std::wstring& caption, BoxStyle style) {
    UINT type = 0;
    switch (style) {
        case BoxStyle::QuestionYesNoDefaultNo: type = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2; break;
        case BoxStyle::WarningOk: type = MB_OK | MB_ICONWARNING; break;
        case BoxStyle::InformationYesNo: type = MB_YESNO | MB_ICONINFORMATION; break;
    }
    // Blocks until the box is closed, while its own message loop keeps dispatching, so handlers of
    // the main window can run before this returns. A failed call returns 0 and becomes Other,
    // which callers should not treat as consent.
    switch (MessageBoxW(MainWindowHandle(), text.c_str(), caption.c_str(), type)) {
        case IDYES: return BoxAnswer::Yes;
        case IDNO: return BoxAnswer::No;
        case IDOK: return BoxAnswer::Ok;
        default: return BoxAnswer::Other;
    }
}

}  // namespace os
