// Windows: WinINet's connected-state query (its header cannot share a file with WinHTTP's).
#include <windows.h>
#include <wininet.h>

#include "os/network.h"

namespace os {

bool IsInternetConnected() {
    DWORD flags = 0;
    return InternetGetConnectedState(&flags, 0) != FALSE;
}

}  // namespace os
