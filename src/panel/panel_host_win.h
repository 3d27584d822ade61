// Windows only: the WebView2 panel over the main window, locked to the panel address.
#pragma once

#include <windows.h>

#include <string>

// WM_APP + 43: a failure of the panel, posted to the window with the failing
// step's HRESULT as its wParam; the window answers it with ShowPanelFailure from
// its own message loop, so that the warning never opens inside the window's
// creation or inside a WebView2 callback.
constexpr UINT kPanelFailureMessage = WM_APP + 43;

// Starts creating the panel (environment, controller, web view) and returns at
// once; the rest happens in callbacks on this thread. Called once, just after
// the window is first shown, with DataDir + "\WebView2".
void openDesktopPanel(HWND window, const std::wstring& userDataFolder);
// The panel, when it exists, fills the window's whole client area.
void ResizePanel(HWND window);
// Closes the controller and forgets it and its web view.
void ClosePanel();
