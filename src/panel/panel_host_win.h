// Windows only: the WebView2 panel over the main window, locked to the panel address.
#pragma once

#include <windows.h>

#include <string>

// Starts creating the panel (environment, controller, web view) and returns at
// once; the rest happens in callbacks on this thread, and a failing step is
// reported through ReportPanelFailure. Called once, just after the window is
// first shown, with DataDir + "\WebView2".
void openDesktopPanel(HWND window, const std::wstring& userDataFolder);
// The panel, when it exists, fills the window's whole client area.
void ResizePanel(HWND window);
// Closes the controller and forgets it and its web view.
void ClosePanel();
