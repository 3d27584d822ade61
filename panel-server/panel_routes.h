// What vrq-panel answers to a request: the page and its files at their exact
// addresses on 127.0.0.1:<port>, nothing else. Independent of the HTTP library.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct PanelAnswer {
    int status;
    std::string_view contentType;
    std::string_view body;
};

struct HeaderField {
    std::string_view name;
    std::string_view value;
};

// hosts holds every Host header of the request, in order. A request for another
// host (a name that only resolves here, such as localhost, or another port) is
// misdirected: 421, so pages of other origins never read the panel through DNS
// rebinding. The target is compared raw: with a query, a trailing slash or
// percent-escapes it is another address. GET and HEAD of the page's own files
// get the same answer (HEAD's without its body on the wire); any other method
// a 404.
PanelAnswer AnswerPanelRequest(std::string_view method, std::string_view target, const std::vector<std::string>& hosts,
                               std::uint16_t port);

// The answer to a request refused before it is routed: 400, 408, 413, 414,
// 431 or 505, as ScanRequestHead and ParseRequestHead (or the time limit) decide.
PanelAnswer RefusalAnswer(int status);

// Sent with every answer: the page needs only its own files, and must not be
// cached, framed or sniffed into another type.
std::span<const HeaderField> PanelResponseHeaders();

// The status line and header fields of an answer, its blank line included:
// its type and length, PanelResponseHeaders, and "Connection: close" when the
// connection ends after it.
std::string AnswerHead(const PanelAnswer& answer, bool closing);
