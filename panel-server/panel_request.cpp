/*
 * Finds where an HTTP request head ends in bytes that come in pieces, then splits that head into
 * method, target, Host values and whether to keep the connection. ScanRequestHead goes first and
 * may be called again as bytes are added, its place held in the caller's HeadScan; the length it
 * gives marks off the text for ParseRequestHead. Both report failure as an HTTP status in refusal,
 * and the first broken rule they meet decides it.
 */
#include "panel_request.h"

#include <algorithm>

namespace {

bool IsTokenChar(char c) {
    const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return alphanumeric || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar); }

// Visible ASCII: no space, no control byte.
bool IsTarget(std::string_view text) {
    // Bytes from 0x80 up fail either way: negative where char is signed, above 0x7F where it is
    // not.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// Tab, space, visible ASCII and bytes above it; no other control byte (CR, LF, NUL, DEL).
bool IsFieldValue(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= ' ' && byte != 0x7F);
    });
}

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

bool HasCloseOption(std::string_view value) {
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        // Options are compared whole: "keep-alive, Close" matches, "closed" does not.
        if (EqualsIgnoringCase(TrimBlanks(value.substr(0, comma)), "close")) return true;
        value.remove_prefix(comma == std::string_view::npos ? value.size() : comma + 1);
    }
    return false;
}

// 11 or 10 for the versions the panel speaks, 0 for another HTTP/d.d, -1 for no version at all.
int HttpVersion(std::string_view text) {
    if (text == "HTTP/1.1") return 11;
    if (text == "HTTP/1.0") return 10;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // "HTTP/2.0" gives 0, "HTTP/2" and "http/1.1" give -1; the size test comes first to keep the
    // indexes in range.
    return text.size() == 8 && text.starts_with("HTTP/") && digit(text[5]) && text[6] == '.' && digit(text[7]) ? 0 : -1;
}

PanelRequest Refused(int status) {
    PanelRequest request;
    request.refusal = status;
    return request;
}

}  // namespace

// scan holds indexes into received, so it must be reset whenever bytes are taken off the front.
HeadEnd ScanRequestHead(std::string_view received, HeadScan& scan) {
    // Each byte is judged on what came before it alone, so the answer is the
    // same however the bytes arrive.
    for (; scan.scanned < received.size(); ++scan.scanned) {
        const std::size_t at = scan.scanned;
        const bool lineEnd = received[at] == '\n';
        // A line of 2048 bytes has its CR at index 2048 and its LF at 2049; any other byte at 2049
        // makes it too long.
        if (scan.lines == 0 && at > kMaxRequestLine && !lineEnd) return {0, 414};
        if (lineEnd) {
            if (at == 0 || received[at - 1] != '\r') return {0, 400};
            // An empty first line does not end the head: it counts as the request line, which
            // ParseRequestHead then refuses.
            if (at - 1 == scan.lineStart && scan.lines > 0) {
                ++scan.scanned;
                return {at + 1, 0};
            }
            ++scan.lines;
            scan.lineStart = at + 1;
            // The blank line has returned above, so 65 lines (the request line and 64 fields) pass
            // and the 66th is refused.
            if (scan.lines > 1 + kMaxHeaderFields) return {0, 431};
        }
        // Tested after the line end, so a head whose last byte is at index 8191 still passes.
        if (at + 1 >= kMaxRequestHead) return {0, 431};
    }
    return {};
}

PanelRequest ParseRequestHead(std::string_view head) {
    if (!head.ends_with("\r\n\r\n")) return Refused(400);
    std::string_view rest = head.substr(0, head.size() - 2);  // every line, each ended by CR LF
    // Call it only while rest is not empty: rest then ends in CR LF, so find succeeds.
    const auto nextLine = [&rest] {
        const std::size_t end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 2);
        return line;
    };

    PanelRequest request;
    const std::string_view requestLine = nextLine();
    const std::size_t space1 = requestLine.find(' ');
    const std::size_t space2 =
        space1 == std::string_view::npos ? std::string_view::npos : requestLine.find(' ', space1 + 1);
    if (space2 == std::string_view::npos || requestLine.find(' ', space2 + 1) != std::string_view::npos)
        return Refused(400);
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    if (!IsToken(request.method) || !IsTarget(request.target)) return Refused(400);
    const int version = HttpVersion(requestLine.substr(space2 + 1));
    if (version < 0) return Refused(400);
    if (version == 0) return Refused(505);

    // Body findings wait until every field is read, so a malformed later field gives 400 rather
    // than 413.
    int lengthFields = 0;
    bool body = false;
    bool close = false;
    while (!rest.empty()) {
        const std::string_view line = nextLine();
        const std::size_t colon = line.find(':');
        // A name with a blank before its colon, or a line folded onto the one before, is malformed.
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) return Refused(400);
        const std::string_view name = line.substr(0, colon);
        const std::string_view rawValue = line.substr(colon + 1);
        if (!IsFieldValue(rawValue)) return Refused(400);
        const std::string_view value = TrimBlanks(rawValue);
        if (EqualsIgnoringCase(name, "host")) {
            request.hosts.emplace_back(value);
        } else if (EqualsIgnoringCase(name, "content-length")) {
            ++lengthFields;
            if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) return Refused(400);
            // Only a nonzero digit matters; with no conversion, a length of many digits cannot
            // overflow.
            body = body || value.find_first_not_of('0') != std::string_view::npos;
        } else if (EqualsIgnoringCase(name, "transfer-encoding")) {
            body = true;
        } else if (EqualsIgnoringCase(name, "connection")) {
            close = close || HasCloseOption(value);
        }
    }
    if (lengthFields > 1) return Refused(400);
    if (body) return Refused(413);
    // HTTP/1.0 closes even if the client asks for keep-alive.
    request.keepAlive = version == 11 && !close;
    return request;
}
