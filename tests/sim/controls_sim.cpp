// Simulated controls: a record per id, created on first use; the main window's
// hides and repaints recorded.
#include "os/controls.h"
#include "state.h"

namespace sim {

// The lookup inserts a default record for an id not seen before, so even a read adds one. Tests
// and the os functions below work on the same record through this reference.
Control& ControlState(int controlId) { return detail::State().controls[controlId]; }

const std::vector<os::WindowHandle>& HideRequests() { return detail::State().hideRequests; }
const std::vector<os::WindowHandle>& RepaintRequests() { return detail::State().repaintRequests; }

}  // namespace sim

namespace os {

// Answers from the record's flag, not from whether a record was there: the lookup itself creates
// it.
bool ControlExists(int controlId) { return sim::ControlState(controlId).exists; }

std::wstring ReadControlText(int controlId) { return sim::ControlState(controlId).text; }

void SetControlText(int controlId, const std::wstring& text) {
    sim::Control& control = sim::ControlState(controlId);
    control.text = text;
    // Counts a write even when the text is unchanged; ReplaceEditRange leaves this count alone.
    ++control.textWrites;
}

bool IsControlChecked(int controlId) { return sim::ControlState(controlId).checked; }
void SetControlChecked(int controlId, bool checked) { sim::ControlState(controlId).checked = checked; }
void EnableControl(int controlId, bool enabled) { sim::ControlState(controlId).enabled = enabled; }
void ShowControl(int controlId, bool shown) { sim::ControlState(controlId).shown = shown; }
std::size_t EditTextLength(int controlId) { return sim::ControlState(controlId).text.size(); }
std::size_t EditTextLimit(int controlId) { return sim::ControlState(controlId).limit; }

// Like an edit box, the replacement is cut to what the capacity allows.
void ReplaceEditRange(int controlId, std::size_t start, std::size_t end, const std::wstring& text) {
    sim::Control& control = sim::ControlState(controlId);
    std::wstring& current = control.text;
    start = std::min(start, current.size());
    // A reversed range becomes an insertion at start. As start is already within the text, end -
    // start can't wrap below zero.
    end = std::min(std::max(end, start), current.size());
    const std::size_t kept = current.size() - (end - start);
    // SetControlText ignores the limit, so the kept text may already exceed it; the test stops the
    // unsigned subtraction from wrapping. With "hello", a limit of 8 and " world" inserted at 5,
    // kept is 5 and room is 3, giving "hello wo".
    const std::size_t room = control.limit > kept ? control.limit - kept : 0;
    current.replace(start, end - start, text.substr(0, room));
}

void HideLaidOutControls(WindowHandle window) {
    auto& machine = sim::detail::State();
    // The handle is only recorded; it does not select controls, and each one with a record so far
    // is hidden.
    machine.hideRequests.push_back(window);
    for (auto& [id, control] : machine.controls)
        control.shown = false;
}

void RepaintWindow(WindowHandle window) { sim::detail::State().repaintRequests.push_back(window); }

}  // namespace os
