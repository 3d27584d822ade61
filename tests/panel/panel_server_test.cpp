#include <gtest/gtest.h>

#include "panel_routes.h"

// The HTTP side sends every Host header; only the panel's own address is answered.
TEST(AnswerPanelRequest, OnlyTheExactHostOfThePanelPort) {
    struct Case {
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
    for (const char* file : {"/painel/cliente/panel.js", "/painel/cliente/panel.css", "/painel/cliente/logo.png"}) {
        EXPECT_NE(page.body.find(file), std::string_view::npos) << file;
        EXPECT_EQ(AnswerPanelRequest("GET", file, {"127.0.0.1:8000"}, 8000).status, 200) << file;
    }
}
