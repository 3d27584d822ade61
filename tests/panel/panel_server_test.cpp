/*
 * Checks the panel's HTTP handling through plain function calls, with no socket opened. A request
 * passes four stages: ScanRequestHead finds where the head ends, ParseRequestHead splits it into
 * method, target, hosts and keep-alive, AnswerPanelRequest picks the answer, and AnswerHead writes
 * the status line and headers. The first two report trouble as an HTTP status in refusal, where 0
 * means none, and RefusalAnswer turns such a status into an answer. Each stage is tested alone,
 * mostly from tables of cases, and the tests share no state.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "panel_request.h"
#include "panel_routes.h"

// The HTTP side sends every Host header; only the panel's own address is answered.
TEST(AnswerPanelRequest, OnlyTheExactHostOfThePanelPort) {
    struct Case {
        // One entry for each Host header in the request, so the list may be empty or hold repeats.
        std::vector<std::string> hosts;
        std::uint16_t port;
        int status;
    };
    const Case cases[] = {
        {{"127.0.0.1:8000"}, 8000, 200},
        {{"127.0.0.1:80"}, 80, 200},
        {{"127.0.0.1"}, 80, 200},  // browsers leave the default port out
        {{"127.0.0.1"}, 8000, 421},
        {{"127.0.0.1:8000"}, 8001, 421},
        {{"localhost:8000"}, 8000, 421},
        {{"127.0.0.1:8000", "127.0.0.1:8000"}, 8000, 421},
        {{}, 8000, 421},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnswerPanelRequest("GET", "/painel/cliente", c.hosts, c.port).status, c.status)
            << c.port << " " << (c.hosts.empty() ? "(none)" : c.hosts.front());
}

TEST(AnswerPanelRequest, ThePageIsHtmlThatLoadsItsOwnFiles) {
    const PanelAnswer page = AnswerPanelRequest("GET", "/painel/cliente", {"127.0.0.1:8000"}, 8000);
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    // Each file must be both named in the page and served by a route, so renaming it on one side
    // alone fails here. The list is kept by hand: a new file is checked once it is added.
    for (const char* file : {"/painel/cliente/panel.js", "/painel/cliente/history.js", "/painel/cliente/panel.css",
                             "/painel/cliente/logo.png"}) {
        EXPECT_NE(page.body.find(file), std::string_view::npos) << file;
        EXPECT_EQ(AnswerPanelRequest("GET", file, {"127.0.0.1:8000"}, 8000).status, 200) << file;
    }
}

// HEAD must tell what GET would give: the same status, type and length.
TEST(AnswerPanelRequest, HeadIsAnsweredAsGetAndOtherMethodsNotAtAll) {
    const std::vector<std::string> host{"127.0.0.1:8000"};
    for (const char* target : {"/painel/cliente", "/painel/cliente/panel.js", "/painel/cliente/panel.css",
                               "/painel/cliente/logo.png", "/painel/cliente/", "/nada"}) {
        const PanelAnswer get = AnswerPanelRequest("GET", target, host, 8000);
        const PanelAnswer head = AnswerPanelRequest("HEAD", target, host, 8000);
        EXPECT_EQ(head.status, get.status) << target;
        EXPECT_EQ(head.contentType, get.contentType) << target;
        // The HEAD answer keeps its body because AnswerHead takes Content-Length from the body's
        // size; whoever sends the answer has to leave the body out.
        EXPECT_EQ(head.body, get.body) << target;
        EXPECT_EQ(AnswerHead(head, false), AnswerHead(get, false)) << target;
    }
    EXPECT_EQ(AnswerPanelRequest("HEAD", "/painel/cliente", host, 8001).status, 421);
    // Methods match whole and by case: "head" differs in case only, while GETX and HEADER would
    // pass a test of the prefix.
    for (const char* method : {"head", "POST", "PUT", "OPTIONS", "GETX", "HEADER"})
        EXPECT_EQ(AnswerPanelRequest(method, "/painel/cliente", host, 8000).status, 404) << method;
}

namespace {

// Feeds received in pieces of the given size, as a connection sees it arrive.
HeadEnd ScanInPieces(std::string_view received, std::size_t piece) {
    // One HeadScan serves one head from start to end, since it carries the progress from call to
    // call.
    HeadScan scan;
    HeadEnd end;
    // Every call gets all the bytes so far, not just the new piece. With 30 bytes in pieces of 7
    // the prefixes are 7, 14, 21 and 28 long, and a head of 27 ends the loop at 28. A piece of 0
    // would never advance.
    for (std::size_t size = 0; size < received.size() && !end.length && !end.refusal;) {
        size = std::min(received.size(), size + piece);
        end = ScanRequestHead(received.substr(0, size), scan);
    }
    return end;
}

// The names X-0, X-1 and so on are all different. With one-byte values 65 fields take only 607
// bytes, so the field limit is reached well before the size limit.
std::string RequestWithFields(std::size_t count, std::size_t valueLength) {
    std::string head = "GET /painel/cliente HTTP/1.1\r\n";
    for (std::size_t n = 0; n < count; ++n)
        head += "X-" + std::to_string(n) + ": " + std::string(valueLength, 'v') + "\r\n";
    return head + "\r\n";
}

// Gives a head of exactly length bytes: 19 for the start, 4 for the closing line ends and the rest
// filler, so 8192 needs 8169. A length under 23 would wrap the unsigned subtraction.
std::string PaddedHead(std::size_t length) {
    const std::string start = "GET / HTTP/1.1\r\nX: ";
    return start + std::string(length - start.size() - 4, 'v') + "\r\n\r\n";
}

}  // namespace

// Limits hold however the head arrives, and refuse it as soon as it breaks one.
TEST(ScanRequestHead, FindsTheBlankLineAndKeepsTheLimits) {
    // The 14 is "GET /" (5) plus " HTTP/1.1" (9).
    const std::string line2048 = "GET /" + std::string(kMaxRequestLine - 14, 'a') + " HTTP/1.1";
    ASSERT_EQ(line2048.size(), kMaxRequestLine);
    struct Case {
        const char* what;
        std::string received;
        // Counts the head through its blank line and nothing after it. When both this and refusal
        // are 0, more bytes are needed.
        std::size_t length;
        int refusal;
    };
    const Case cases[] = {
        {"a whole head, and what follows it", "GET / HTTP/1.1\r\nHost: a\r\n\r\nGET", 27, 0},
        {"not all there yet", "GET / HTTP/1.1\r\nHost: a\r\n", 0, 0},
        {"a line ended by LF alone", "GET / HTTP/1.1\nHost: a\r\n\r\n", 0, 400},
        {"a request line of 2048 bytes", line2048 + "\r\n\r\n", kMaxRequestLine + 4, 0},
        {"a request line of 2049 bytes", "G" + line2048 + "\r\n\r\n", 0, 414},
        {"2049 bytes, the last maybe its CR", line2048 + "\r", 0, 0},
        {"2050 bytes and no end of line", "G" + line2048 + "\r", 0, 414},
        {"64 fields", RequestWithFields(kMaxHeaderFields, 1), RequestWithFields(kMaxHeaderFields, 1).size(), 0},
        {"65 fields", RequestWithFields(kMaxHeaderFields + 1, 1), 0, 431},
        {"a head of 8192 bytes", PaddedHead(kMaxRequestHead), kMaxRequestHead, 0},
        {"a head of 8193 bytes", PaddedHead(kMaxRequestHead + 1), 0, 431},
        {"8192 bytes and no end", PaddedHead(kMaxRequestHead + 4).substr(0, kMaxRequestHead), 0, 431},
        // Past a limit, what comes later does not change the answer.
        {"a request line too long, then LF alone", std::string(3000, 'G') + "\n", 0, 414},
        {"a head too long, then LF alone", PaddedHead(kMaxRequestHead + 100).insert(kMaxRequestHead + 50, "\n"), 0,
         431},
    };
    for (const Case& c : cases)
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, c.received.size()}) {
            // One byte at a time stops at every possible split, even between CR and LF; the last
            // size hands over everything in one call. All must agree.
            const HeadEnd end = ScanInPieces(c.received, piece);
            EXPECT_EQ(end.length, c.length) << c.what << ", pieces of " << piece;
            EXPECT_EQ(end.refusal, c.refusal) << c.what << ", pieces of " << piece;
        }
}

TEST(ParseRequestHead, ReadsTheRequestLineHostsAndConnection) {
    struct Case {
        const char* head;
        std::string_view method;
        std::string_view target;
        std::vector<std::string> hosts;
        bool keepAlive;
    };
    // Field names match in any case, and spaces and tabs around a value are dropped. Repeated
    // hosts stay in order, and an empty Host is kept as "", unlike a missing one. Connection is
    // read as a list of whole words, so "keep-alive, Close" closes but "closed" does not; HTTP/1.0
    // closes even when asked to stay.
    const Case cases[] = {
        {"GET /painel/cliente HTTP/1.1\r\nHost: 127.0.0.1:8000\r\n\r\n",
         "GET",
         "/painel/cliente",
         {"127.0.0.1:8000"},
         true},
        {"GET /x?y HTTP/1.1\r\nhOsT:\t 127.0.0.1 \t\r\nHost: b\r\n\r\n", "GET", "/x?y", {"127.0.0.1", "b"}, true},
        {"POST / HTTP/1.1\r\nConnection: keep-alive, Close\r\nContent-Length: 000\r\n\r\n", "POST", "/", {}, false},
        {"GET / HTTP/1.1\r\nConnection: closed\r\nX-Close: close\r\n\r\n", "GET", "/", {}, true},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "GET", "/", {}, false},
        {"GET / HTTP/1.1\r\nHost:\r\nX-Bytes: \xC3\xA7\xFF\r\n\r\n", "GET", "/", {""}, true},
    };
    for (const Case& c : cases) {
        const PanelRequest request = ParseRequestHead(c.head);
        EXPECT_EQ(request.refusal, 0) << c.head;
        EXPECT_EQ(request.method, c.method) << c.head;
        EXPECT_EQ(request.target, c.target) << c.head;
        EXPECT_EQ(request.hosts, c.hosts) << c.head;
        EXPECT_EQ(request.keepAlive, c.keepAlive) << c.head;
    }
}

TEST(ParseRequestHead, RefusesMalformedHeadsAndEveryBody) {
    struct Case {
        const char* head;
        int refusal;
    };
    // Broken syntax gives 400, a well-formed version other than 1.0 or 1.1 gives 505, and a
    // declared body gives 413. A length too big for 64 bits is still 413, and 0010 counts as
    // nonzero. In the last case the bad Content-Length wins over the Transfer-Encoding before it,
    // which alone would give 413.
    const Case cases[] = {
        {"\r\n\r\n", 400},
        {"GET /\r\n\r\n", 400},
        {"GET / HTTP/1.1 x\r\n\r\n", 400},
        {" GET / HTTP/1.1\r\n\r\n", 400},
        {"G(T / HTTP/1.1\r\n\r\n", 400},
        {"GET /\x7F HTTP/1.1\r\n\r\n", 400},
        {"GET / http/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\n", 400},
        {"GET / HTTP/1.10\r\n\r\n", 400},
        {"GET / HTTP/2.0\r\n\r\n", 505},
        {"GET / HTTP/0.9\r\n\r\n", 505},
        {"GET / HTTP/1.1\r\nHost\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\n: a\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost : a\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nX: a\r\n\tb\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nX: a\rb\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nContent-Length: 1\r\n\r\n", 413},
        {"GET / HTTP/1.1\r\nContent-Length: 0010\r\n\r\n", 413},
        {"GET / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 413},
        {"GET / HTTP/1.1\r\ntransfer-encoding: identity\r\n\r\n", 413},
        {"GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nContent-Length:\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nContent-Length: 0\r\ncontent-length: 0\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 1 2\r\n\r\n", 400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseRequestHead(c.head).refusal, c.refusal) << c.head;
}

// The server's own refusals go out like every other answer.
TEST(AnswerHead, CarriesTheSecurityHeadersAndSaysWhenItCloses) {
    for (const int status : {400, 408, 413, 414, 431, 505}) {
        const PanelAnswer answer = RefusalAnswer(status);
        EXPECT_EQ(answer.status, status);
        const std::string head = AnswerHead(answer, true);
        EXPECT_TRUE(head.starts_with("HTTP/1.1 " + std::to_string(status) + " ")) << head;
        // The line ends on both sides make the whole header line match, so a size of 12 cannot
        // pass as 123.
        EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\n"), std::string::npos);
        for (const HeaderField& field : PanelResponseHeaders())
            EXPECT_NE(head.find("\r\n" + std::string(field.name) + ": " + std::string(field.value) + "\r\n"),
                      std::string::npos)
                << status << " " << field.name;
        EXPECT_TRUE(head.ends_with("\r\nConnection: close\r\n\r\n")) << head;
    }
    const std::string kept = AnswerHead(AnswerPanelRequest("GET", "/painel/cliente", {"127.0.0.1:80"}, 80), false);
    EXPECT_TRUE(kept.starts_with("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n")) << kept;
    // HTTP/1.1 connections stay open by default, so a kept one needs no Connection header.
    EXPECT_EQ(kept.find("Connection:"), std::string::npos);
    EXPECT_TRUE(kept.ends_with("\r\n\r\n"));
}
