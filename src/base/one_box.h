// VRQ's message boxes, one at a time. A box runs a message loop of its own,
// which goes on delivering the main window's messages while it is open: what
// would open a second box meanwhile gets none, and what must wait for the box
// is posted to the window again once it has closed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "os/dialogs.h"

// The answer of a box owned by the main window; nothing, and no box, while
// another of VRQ's boxes is open.
std::optional<os::BoxAnswer> ShowOnlyBox(const std::wstring& text, const std::wstring& caption, os::BoxStyle style);
bool IsBoxOpen();
// The message (wParam 0, value as its lParam) is posted to the main window once
// the open box has closed, or at once when none is open. The same message with
// the same value waits only once.
void PostWhenNoBoxIsOpen(unsigned message, std::uintptr_t value);
