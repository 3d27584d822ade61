/*
 * Recognises VRQ's own window messages by their number and checks that their parameters have the
 * form VRQ posts; MainWindowProc drops those that fail before its switch.
 */
#include "app/private_messages.h"

#include "notify/update_check.h"
#include "panel/panel_command_queue.h"
#include "panel/panel_failure.h"

bool IsPrivateMessage(unsigned message) { return message >= kUpdateResultMessage && message <= kOpenPanelMessage; }

bool HasPostedShape(unsigned message, std::uintptr_t wParam, std::uintptr_t lParam) {
    if (wParam != 0) return false;
    switch (message) {
        case kUpdateResultMessage: return lParam != 0;
        // 0x80004005 passes; 0 does not, nor does the same code sign-extended to 64 bits,
        // 0xFFFFFFFF80004005, so the sender must widen it unsigned.
        case kPanelFailureMessage: return lParam >= 0x8000'0000u && lParam <= 0xFFFF'FFFFu;
        case kPanelCommandMessage:
        case kLogoLoadedMessage:
        case kOpenPanelMessage: return lParam == 0;
        default: return false;
    }
}
