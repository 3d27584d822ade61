// Simulated controls: a record per id, created on first use.
#include "os/controls.h"
#include "state.h"

namespace sim {

Control& ControlState(int controlId) { return detail::State().controls[controlId]; }

}  // namespace sim

namespace os {

bool ControlExists(int controlId) { return sim::ControlState(controlId).exists; }

std::wstring ReadControlText(int controlId) { return sim::ControlState(controlId).text; }

void SetControlText(int controlId, const std::wstring& text) {
    sim::Control& control = sim::ControlState(controlId);
    control.text = text;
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
    end = std::min(std::max(end, start), current.size());
    const std::size_t kept = current.size() - (end - start);
    const std::size_t room = control.limit > kept ? control.limit - kept : 0;
    current.replace(start, end - start, text.substr(0, room));
}

}  // namespace os
