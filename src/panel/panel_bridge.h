// The two ends of the bridge between the main window and the web panel page:
// what the page sends in, and how the program's state goes out to it.
#pragma once

#include <functional>
#include <string>

#include "os/window_list.h"

// One text message the page posted, already accepted by the host (a plain
// string of at most 2048 characters, from the panel address).
void HandlePanelCommand(os::WindowHandle window, const std::wstring& text);
// The main window's own handling of a click on one of its buttons, in which
// every panel command that reaches a button ends: a direct call, as the page
// is part of VRQ. The window hands it over at its creation; until then such
// commands reach nothing.
void SetPanelButtonRunner(std::function<void(int buttonId)> run);

// Sends one JSON text to the page, which receives it as a parsed object. Does
// nothing while there is no web view; a failed post is not reported.
void PostPanelJson(const std::wstring& json);
// Makes the page visible over the window once it has reported ready. Does
// nothing while there is no controller.
void ShowPanel();
