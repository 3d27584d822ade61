#include "detect/reason_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/text.h"

namespace {

struct Case {
    const char* text;
    ReasonClass expected;
};

const Case kCases[] = {
    {"disconnected by server: you have been kicked", ReasonClass::Punishment},
    {"disconnected: server restarting", ReasonClass::RestartConfirmed},
    {"server restarting in 5 minutes", ReasonClass::RestartNotice},
    {"disconnected by server", ReasonClass::UnexplainedDisconnect},
    {"connection rejected because of reasons", ReasonClass::UnexplainedDisconnect},
    {"banned", ReasonClass::None},
    {"disconnected: banned", ReasonClass::Punishment},
    {"disconnected: whitelisted only", ReasonClass::Punishment},
    {"connection timed out", ReasonClass::ConnectionError},
    {"disconnected: connection timed out", ReasonClass::UnexplainedDisconnect},
    {"ocorreu um erro inesperado", ReasonClass::ConnectionError},
    {"platform license agreement; server restarting", ReasonClass::Punishment},
    {"Server Restarting", ReasonClass::None},  // callers lower-case first
    {"voce foi banido", ReasonClass::Punishment},
    {"voc\xC3\xAA foi banido", ReasonClass::None},  // accents are never folded away
    {"afk kick", ReasonClass::Punishment},
    {"", ReasonClass::None},
};

}  // namespace

TEST(ClassifyReason, BothFormsFollowThePrecedenceOfTheCatalogue) {
    for (const Case& c : kCases) {
        EXPECT_EQ(ClassifyReason(std::string_view(c.text)), c.expected) << c.text;
        EXPECT_EQ(ClassifyReason(std::wstring_view(FromLatin1(c.text))), c.expected) << c.text;
    }
}

// Each phrase of the catalogue on its own, in both forms: no phrase hides behind another.
TEST(ClassifyReason, EveryPhraseOfTheCatalogueCounts) {
    const std::string disconnect[] = {"disconnected by server", "connection rejected", "disconnected:"};
    const std::string explicitPunishment[] = {
        "you are banned",       "you have been banned", "you were banned",      "you are permanently banned",
        "you have been kicked", "you were kicked",      "you are kicked",       "voce foi banido",
        "voce foi expulso",     "not whitelisted",      "not on the whitelist", "afk kick",
    };
    const std::string punishmentWords[] = {"banned", "banido", "kicked", "expulso", "whitelist"};
    const std::string restart[] = {
        "servidor reiniciando",   "server restarting",      "server is restarting", "scheduled restart",
        "servidor reiniciar",     "servidor vai reiniciar", "server will restart",  "restart scheduled",
        "servidor esta agendado", "reinicio do servidor",
    };
    const std::string connectionError[] = {"connection timed out", "connection lost", "ocorreu um erro inesperado"};
    std::vector<std::pair<std::string, ReasonClass>> cases;
    for (const std::string& d : disconnect) {
        cases.emplace_back(d, ReasonClass::UnexplainedDisconnect);
        cases.emplace_back(d + " banned", ReasonClass::Punishment);
    }
    for (const std::string& p : explicitPunishment)
        cases.emplace_back(p, ReasonClass::Punishment);
    for (const std::string& w : punishmentWords) {
        cases.emplace_back(w, ReasonClass::None);
        cases.emplace_back("disconnected: " + w, ReasonClass::Punishment);
    }
    for (const std::string& r : restart) {
        cases.emplace_back(r, ReasonClass::RestartNotice);
        cases.emplace_back("disconnected by server: " + r, ReasonClass::RestartConfirmed);
    }
    for (const std::string& e : connectionError)
        cases.emplace_back(e, ReasonClass::ConnectionError);
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ClassifyReason(std::string_view(text)), expected) << text;
        EXPECT_EQ(ClassifyReason(std::wstring_view(FromLatin1(text))), expected) << text;
    }
}

TEST(ClassifyReason, TheWideFormDoesNotMistakeOtherUnitsForPhraseBytes) {
    // U+0164 and U+0173 share their low byte with "d" and "s"; only exact units match.
    EXPECT_EQ(ClassifyReason(std::wstring_view(L"\u0164isconnected by server")), ReasonClass::None);
    EXPECT_EQ(ClassifyReason(std::wstring_view(L"s\u00E3o paulo: disconnected by server")),
              ReasonClass::UnexplainedDisconnect);
}

TEST(HasPlatformRestriction, FindsTheLicencePhraseInBothForms) {
    EXPECT_TRUE(HasPlatformRestriction(std::string_view("violates the platform license agreement.")));
    EXPECT_TRUE(HasPlatformRestriction(std::wstring_view(L"x platform license agreement")));
    EXPECT_FALSE(HasPlatformRestriction(std::string_view("platform licence agreement")));
}

TEST(ClassifyLogText, CombinesLinesByTheLargestClassAndStopsAtAPunishment) {
    const Case cases[] = {
        {"server restarting\nconnection lost", ReasonClass::ConnectionError},
        {"connection lost\r\ndisconnected:\r\n", ReasonClass::UnexplainedDisconnect},
        {"disconnected: you were kicked\ndisconnected: server restarting", ReasonClass::Punishment},
        // A later disconnect line has the larger value; the punishment still ends the walk.
        {"disconnected: you were kicked\ndisconnected by server", ReasonClass::Punishment},
        {"kicked\ndisconnected:", ReasonClass::UnexplainedDisconnect},  // words combine within one line only
        {"server restarting disconnected by server", ReasonClass::RestartConfirmed},
        {"no line feed at all: connection lost", ReasonClass::ConnectionError},
        {"", ReasonClass::None},
        {"\n\n\n", ReasonClass::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyLogText(c.text), c.expected) << c.text;
}
