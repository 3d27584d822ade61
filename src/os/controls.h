// The main window's child controls, addressed by their command id. These are the
// program's live settings: callers read them at the moment of use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "os/window_list.h"

namespace os {

bool ControlExists(int controlId);
// Posts a message carrying a plain value to the main window from any thread;
// false when it could not be posted. Any program can post the same message, so
// the value must never be trusted as a pointer.
bool PostToMainWindow(unsigned message, std::uintptr_t value);
// The whole current text (its length is asked first, then length + 1 is read).
std::wstring ReadControlText(int controlId);
void SetControlText(int controlId, const std::wstring& text);
bool IsControlChecked(int controlId);
void SetControlChecked(int controlId, bool checked);
void EnableControl(int controlId, bool enabled);
void ShowControl(int controlId, bool shown);

// Edit boxes: length and capacity in UTF-16 units, and replacement of a range
// [start, end) with new text (the box scrolls to the caret afterwards).
std::size_t EditTextLength(int controlId);
std::size_t EditTextLimit(int controlId);
void ReplaceEditRange(int controlId, std::size_t start, std::size_t end, const std::wstring& text);

// Hides every child of the window that the layout recorded; children it never
// recorded (the web panel's own window) stay as they are.
void HideLaidOutControls(WindowHandle window);
// Repaints the whole client area, background included.
void RepaintWindow(WindowHandle window);

}  // namespace os
