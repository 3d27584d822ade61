// The one warning the web panel ever shows: it could not be opened.
#pragma once

#include <cstdint>

// WM_APP + 43: a failure of the panel, posted to the main window with the
// failing step's HRESULT as its value (lParam; wParam 0).
constexpr unsigned kPanelFailureMessage = 0x8000 + 43;

// A step of the panel's creation failed: the window is told, and answers from
// its own loop, so that the warning never opens inside the window's creation
// or inside a WebView2 callback.
void ReportPanelFailure(std::uint32_t failure);
// The window's handling of kPanelFailureMessage: a warning box owned by the
// main window naming the panel's port, once for the failures reported since the
// last one shown; the native controls stay the user interface afterwards. With
// no failure reported (a message from elsewhere) nothing happens, and while
// another box is open the warning waits for it.
void ReceivePanelFailure(std::uintptr_t failure);
