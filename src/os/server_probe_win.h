// Windows: one probe of a server's port, on the calling thread.
#pragma once

#include "os/server_probe.h"

namespace os {

// Blocks for at most the time-outs of StartServerProbe (plus name resolution).
ServerProbeAnswer ProbeServer(const std::wstring& host, std::uint16_t port, std::uint32_t timeoutMs,
                              std::stop_token stop = {});

}  // namespace os
