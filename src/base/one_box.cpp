/*
 * Lets one message box open at a time and holds back window messages that have to wait for it. The
 * flag boxOpen guards ShowOnlyBox against being entered again from the box's own message loop.
 * PostWhenNoBoxIsOpen queues messages meanwhile, and ShowOnlyBox posts them when the box closes.
 */
#include "base/one_box.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "os/controls.h"

namespace {

bool boxOpen = false;
std::vector<std::pair<unsigned, std::uintptr_t>> waitingForTheBox;

// Once the box has closed. A post that fails (the window is going) is dropped.
void PostWaiting() {
    // The list is emptied before the first post, so the loop walks a copy that later additions
    // cannot change.
    for (const auto& [message, value] : std::exchange(waitingForTheBox, {}))
        os::PostToMainWindow(message, value);
}

}  // namespace

std::optional<os::BoxAnswer> ShowOnlyBox(const std::wstring& text, const std::wstring& caption, os::BoxStyle style) {
    if (boxOpen) return std::nullopt;
    boxOpen = true;
    const os::BoxAnswer answer = os::ShowMessageBox(text, caption, style);
    // Cleared before the waiting messages are posted, so that their handlers can open a box.
    boxOpen = false;
    PostWaiting();
    return answer;
}

bool IsBoxOpen() { return boxOpen; }

void PostWhenNoBoxIsOpen(unsigned message, std::uintptr_t value) {
    if (!boxOpen) {
        os::PostToMainWindow(message, value);
        return;
    }
    const std::pair<unsigned, std::uintptr_t> post{message, value};
    if (std::find(waitingForTheBox.begin(), waitingForTheBox.end(), post) == waitingForTheBox.end())
        waitingForTheBox.push_back(post);
}
