// The page's messages on their way from the web view's callback to the panel
// commands. A command that may open a modal box ("start" asks to confirm
// automatic reconnection, "clear" asks to confirm and may warn) must not run
// inside a WebView2 event handler: it waits for the window's own message loop,
// and so does every message received after it while it waits or runs, so that
// the page's commands still run in the order it sent them.
#pragma once

#include <string>

#include "os/window_list.h"

// WM_APP + 44: the window runs the panel messages that wait for its own loop.
// It carries nothing; any number of them, from anywhere, run only what waits.
constexpr unsigned kPanelCommandMessage = 0x8000 + 44;

// The host's handling of an accepted message, inside the web view's callback:
// runs it now, or leaves it waiting and has the window told.
void ReceivePanelMessage(os::WindowHandle window, const std::wstring& text);
// The window's handling of kPanelCommandMessage: the waiting messages, oldest
// first, each answered by its state message as at once. A call made from inside
// one of them (a box's own message loop) leaves the rest to the outer call; one
// made while another box is open leaves them until it has closed.
void RunWaitingPanelMessages(os::WindowHandle window);
