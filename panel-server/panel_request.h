// How vrq-panel reads a request: its head alone (request line and header
// fields), strictly and within fixed limits. The panel takes no request body.
// Independent of the sockets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The panel's own addresses are a few dozen bytes and a browser's head a few
// hundred; anything near these limits is not meant for it.
inline constexpr std::size_t kMaxRequestLine = 2048;  // without its CR LF
inline constexpr std::size_t kMaxRequestHead = 8192;  // with the blank line that ends it
inline constexpr std::size_t kMaxHeaderFields = 64;

// Where a connection's scan of the bytes it has received stands, so that each
// byte is looked at once however the head arrives in pieces.
struct HeadScan {
    std::size_t scanned = 0;
    std::size_t lineStart = 0;
    std::size_t lines = 0;  // ended so far, the request line included
};

struct HeadEnd {
    std::size_t length = 0;  // of the whole head once it has arrived, 0 before
    int refusal = 0;         // otherwise 400 (a line ended by LF alone), 414 or 431 as soon as it shows
};

// Looks at the bytes of received past scan.scanned. A head has arrived once a
// blank line ends it; each of its lines must end with CR LF.
HeadEnd ScanRequestHead(std::string_view received, HeadScan& scan);

struct PanelRequest {
    int refusal = 0;  // 0, or the status that refuses it: 400, 413 (a body or a transfer coding), 505
    std::string_view method;
    std::string_view target;
    std::vector<std::string> hosts;  // every Host field, in order
    bool keepAlive = false;          // HTTP/1.1 without "Connection: close"
};

// head: a whole head as ScanRequestHead delimits it. The views point into head.
PanelRequest ParseRequestHead(std::string_view head);
