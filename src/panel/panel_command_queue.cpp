#include "panel/panel_command_queue.h"

#include <deque>
#include <string>
#include <utility>

#include "base/one_box.h"
#include "os/controls.h"
#include "panel/panel_bridge.h"

namespace {

std::deque<std::wstring> waiting;
bool runningWaiting = false;

bool MayOpenModalBox(const std::wstring& text) {
    const std::wstring word = text.substr(0, text.find(L'\n'));
    return word == L"start" || word == L"clear";
}

// The page becomes visible only for exactly "ready"; the command itself reads
// only the first line.
void RunPanelMessage(os::WindowHandle window, const std::wstring& text) {
    HandlePanelCommand(window, text);
    if (text == L"ready") ShowPanel();
}

}  // namespace

void ReceivePanelMessage(os::WindowHandle window, const std::wstring& text) {
    const bool idle = waiting.empty() && !runningWaiting;
    if (idle && !MayOpenModalBox(text)) {
        RunPanelMessage(window, text);
        return;
    }
    waiting.push_back(text);
    // One message wakes the window; whatever joins the queue meanwhile runs in
    // the same pass. A window that cannot be told is gone, and so is the page.
    if (idle && !os::PostToMainWindow(kPanelCommandMessage, 0)) waiting.clear();
}

void RunWaitingPanelMessages(os::WindowHandle window) {
    if (runningWaiting || waiting.empty()) return;
    // Another box is open (the update's offer, the panel's warning): the page's
    // commands wait behind it, in their order.
    if (IsBoxOpen()) {
        PostWhenNoBoxIsOpen(kPanelCommandMessage, 0);
        return;
    }
    runningWaiting = true;
    while (!waiting.empty()) {
        const std::wstring text = std::move(waiting.front());
        waiting.pop_front();
        RunPanelMessage(window, text);
    }
    runningWaiting = false;
}
