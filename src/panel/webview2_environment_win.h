// Windows only: asks whatever WebView2 is on this machine for an environment.
#pragma once

#include <string>

#include "os/com/webview2_win.h"

// Microsoft's loader (beside the executable, then in the system folders), or
// else the installed Evergreen runtime directly, creates an environment for the
// user-data folder and calls the handler later on this thread. A failure
// result means nothing was started and the handler will not be called;
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when neither exists.
HRESULT StartWebView2Environment(const std::wstring& userDataFolder,
                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
