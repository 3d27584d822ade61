// Simulated message boxes: recorded, and answered from the test's script.
#include <utility>

#include "os/dialogs.h"
#include "state.h"

namespace sim {

void QueueAnswer(os::BoxAnswer answer) { detail::State().answers.push_back(answer); }

const std::vector<ShownBox>& ShownBoxes() { return detail::State().shownBoxes; }

void WhileNextBoxIsOpen(std::function<void()> delivery) { detail::State().whileBoxIsOpen = std::move(delivery); }

}  // namespace sim

namespace os {

BoxAnswer ShowMessageBox(const std::wstring& text, const std::wstring& caption, BoxStyle style) {
    auto& machine = sim::detail::State();
    machine.shownBoxes.push_back(sim::ShownBox{text, caption, style});
    // Taken first: what runs meanwhile may open a box of its own.
    if (const auto delivery = std::exchange(machine.whileBoxIsOpen, nullptr)) delivery();
    if (machine.answers.empty()) return style == BoxStyle::WarningOk ? BoxAnswer::Ok : BoxAnswer::No;
    const BoxAnswer answer = machine.answers.front();
    machine.answers.pop_front();
    return answer;
}

}  // namespace os
