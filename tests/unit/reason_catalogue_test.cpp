/*
 * Checks how a text is sorted into a ReasonClass, from single phrases up to whole log blocks.
 * ClassifyReason expects lower-cased text, FindReasons takes it as read and also reports flags and
 * a book rule, and the log functions judge each line alone before combining the lines. The phrase
 * book takes part in these answers and is shared between tests, so it is emptied before each
 * test's questions, and the fixtures empty it again afterwards. Most texts run through a narrow
 * and a wide form, which must agree.
 */
#include "detect/reason_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "detect/log_verdict.h"
#include "detect/phrase_book.h"

namespace {

struct Case {
    const char* text;
    ReasonClass expected;
};

// The rows pair phrases to show which one wins. A disconnect phrase turns a restart notice into
// RestartConfirmed and a bare word such as banned into a punishment, and it outranks a timeout:
// connection timed out alone is ConnectionError, after disconnected: it is UnexplainedDisconnect.
// A full punishment phrase needs no disconnect beside it, and the licence phrase outranks a
// restart.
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
    ClearPhraseBook();  // the built-in catalogue alone, whatever an earlier test loaded
    for (const Case& c : kCases) {
        EXPECT_EQ(ClassifyReason(std::string_view(c.text)), c.expected) << c.text;
        // FromLatin1 makes one wide unit of each byte, so the two UTF-8 bytes of an accented
        // letter stay two units and both forms see the same sequence. The view points into a
        // temporary string, which lives until the call has returned.
        EXPECT_EQ(ClassifyReason(std::wstring_view(FromLatin1(c.text))), c.expected) << c.text;
    }
}

// Each phrase of the catalogue on its own, in both forms: no phrase hides behind another.
TEST(ClassifyReason, EveryPhraseOfTheCatalogueCounts) {
    ClearPhraseBook();  // the built-in catalogue alone, whatever an earlier test loaded
    // Each of these counts without any other phrase. The third needs its colon, so the bare word
    // disconnected is not a disconnect phrase.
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
    // Holds the joined texts themselves, since the views made in the loop below point into them.
    // The lists give 6 + 12 + 10 + 20 + 3 = 51 cases.
    std::vector<std::pair<std::string, ReasonClass>> cases;
    for (const std::string& d : disconnect) {
        cases.emplace_back(d, ReasonClass::UnexplainedDisconnect);
        cases.emplace_back(d + " banned", ReasonClass::Punishment);
    }
    // Several of these contain a bare word, as you are banned contains banned. That word alone
    // would give None here, so a pass proves that the whole phrase was matched.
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
    ClearPhraseBook();  // the built-in catalogue alone, whatever an earlier test loaded
    // U+0164 and U+0173 share their low byte with "d" and "s"; only exact units match.
    EXPECT_EQ(ClassifyReason(std::wstring_view(L"\u0164isconnected by server")), ReasonClass::None);
    EXPECT_EQ(ClassifyReason(std::wstring_view(L"s\u00E3o paulo: disconnected by server")),
              ReasonClass::UnexplainedDisconnect);
}

TEST(HasPlatformRestriction, FindsTheLicencePhraseInBothForms) {
    ClearPhraseBook();  // the built-in catalogue alone, whatever an earlier test loaded
    EXPECT_TRUE(HasPlatformRestriction(std::string_view("violates the platform license agreement.")));
    EXPECT_TRUE(HasPlatformRestriction(std::wstring_view(L"x platform license agreement")));
    EXPECT_FALSE(HasPlatformRestriction(std::string_view("platform licence agreement")));
}

TEST(ClassifyLogText, CombinesLinesByTheLargestClassAndStopsAtAPunishment) {
    ClearPhraseBook();  // the built-in catalogue alone, whatever an earlier test loaded
    // Each line gets its class first, and the largest value among the lines is the block's answer,
    // so the order of the values in ReasonClass matters: RestartNotice is below ConnectionError,
    // which is below UnexplainedDisconnect. That order is not the precedence within a line,
    // because UnexplainedDisconnect lies above Punishment; a punishment wins by ending the walk at
    // once.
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

// The phrase book joins the catalogue's lists; the catalogue's precedence stays.
class CatalogueWithPhraseBook : public ::testing::Test {
protected:
    void SetUp() override {
        ClearPhraseBook();
        // Each line is a phrase, a tab and the name of its list, and the return value counts the
        // phrases taken. A mismatch is fatal in SetUp, so the test body does not run on a
        // half-loaded book. The licence phrase is split into two literals because the a after \xA7
        // is a hexadecimal digit and would be read as part of the escape.
        ASSERT_EQ(AddPhraseFile("Servidor desligando\treinicio\n"
                                "Voc\xC3\xAA foi banido\tpunicao\n"
                                "foi removido\tpalavra-punicao\n"
                                "Saiu do servidor\tdesconexao\n"
                                "Licen\xC3\xA7"
                                "a inv\xC3\xA1lida\trestricao-plataforma\n"
                                "Falha na rede\terro-conexao\n"),
                  6u);
    }
    void TearDown() override { ClearPhraseBook(); }
};

TEST_F(CatalogueWithPhraseBook, TheUnionFollowsThePrecedenceOfTheCatalogue) {
    struct UnionCase {
        const wchar_t* text;  // as a detector reads it
        ReasonClass expected;
        bool platformRestriction;
        // Not derivable from the class: Connection lost sets it and Falha na rede does not, though
        // both are ConnectionError. Likewise Saiu do servidor sets it, while a bare disconnected:
        // does not.
        bool disconnectScreen;
    };
    // Book phrases and built-in ones combine across the two sources. In Saiu do servidor: server
    // restarting the book gives the disconnect and the catalogue the restart, which makes
    // RestartConfirmed; in Disconnected: FOI REMOVIDO the built-in disconnect lends weight to the
    // book's word, which makes Punishment.
    const UnionCase cases[] = {
        {L"[txAdmin] Servidor desligando (agendado para 06:00).", ReasonClass::RestartNotice, false, false},
        {L"Disconnected by server: Servidor desligando", ReasonClass::RestartConfirmed, false, true},
        {L"Saiu do servidor: server restarting", ReasonClass::RestartConfirmed, false, true},
        {L"Disconnected by server: servidor desligando. Voc\u00EA foi banido", ReasonClass::Punishment, false, true},
        {L"SERVIDOR DESLIGANDO: you have been kicked", ReasonClass::Punishment, false, false},
        {L"Voc\u00EA foi removido da fila", ReasonClass::None, false, false},  // a word alone
        {L"Saiu do servidor: voc\u00EA foi removido", ReasonClass::Punishment, false, true},
        {L"Disconnected: FOI REMOVIDO", ReasonClass::Punishment, false, false},
        {L"Licen\u00E7a inv\u00E1lida. Servidor desligando", ReasonClass::Punishment, true, false},
        {L"Falha na rede", ReasonClass::ConnectionError, false, false},
        {L"Saiu do servidor. Falha na rede", ReasonClass::UnexplainedDisconnect, false, true},
        {L"Connection lost", ReasonClass::ConnectionError, false, true},
        {L"disconnected: voce saiu", ReasonClass::UnexplainedDisconnect, false, false},
    };
    for (const UnionCase& c : cases) {
        const TextReasons wide = FindReasons(std::wstring_view(c.text));
        EXPECT_EQ(wide.reason, c.expected) << ToUtf8(c.text);
        EXPECT_EQ(wide.platformRestriction, c.platformRestriction) << ToUtf8(c.text);
        EXPECT_EQ(wide.disconnectScreen, c.disconnectScreen) << ToUtf8(c.text);
        // The same as UTF-8 and as ISO-8859-1 bytes, and as the lowered text the catalogue is asked.
        for (const std::string& bytes : {ToUtf8(c.text), ToLatin1(c.text)}) {
            // The book is written in UTF-8, yet an accented letter reaches this line once as two
            // bytes and once as one: U+00EA is C3 AA in UTF-8 and EA in ISO-8859-1. A book phrase
            // has to match in both.
            EXPECT_EQ(FindReasons(std::string_view(bytes)).reason, c.expected) << bytes;
            EXPECT_EQ(ClassifyReason(std::string_view(FoldAsciiLower(bytes))), c.expected) << bytes;
        }
        EXPECT_EQ(ClassifyReason(std::wstring_view(FoldAsciiLower(c.text))), c.expected) << ToUtf8(c.text);
        EXPECT_EQ(HasPlatformRestriction(std::wstring_view(FoldAsciiLower(c.text))), c.platformRestriction);
    }
}

TEST_F(CatalogueWithPhraseBook, BuiltInPhrasesStayExactBesideIt) {
    EXPECT_EQ(ClassifyReason(std::string_view("Server Restarting")), ReasonClass::None);  // callers lower-case first
    // A book phrase matches in any case even here, where the catalogue's own phrases need
    // lower-cased text.
    EXPECT_EQ(ClassifyReason(std::string_view("Servidor Desligando")), ReasonClass::RestartNotice);
    EXPECT_EQ(ClassifyReason(std::string_view("voc\xC3\xAA foi expulso")), ReasonClass::None);
    // Built-in phrases also need their exact spacing, so the doubled space leaves nothing that
    // matches.
    EXPECT_EQ(FindReasons(std::string_view("disconnected  by server")).reason, ReasonClass::None);
}

TEST_F(CatalogueWithPhraseBook, LogBlocksCombineLinesAsBefore) {
    // The first line is a RestartNotice and the second an UnexplainedDisconnect. On one line they
    // would make RestartConfirmed; apart, the larger class is taken.
    const BlockReasons restart = FindLogBlockReasons("[net] Servidor desligando\r\n[net] Disconnected: x\r\n");
    EXPECT_EQ(restart.reason, ReasonClass::UnexplainedDisconnect);  // words combine within one line only
    // The first line alone is RestartConfirmed, then the second is a punishment and ends the walk.
    // It is written without accents and still matches the book's accented phrase.
    const BlockReasons licence =
        FindLogBlockReasons("Disconnected by server: Servidor desligando\nlicenca invalida\nServer restarting\n");
    EXPECT_EQ(licence.reason, ReasonClass::Punishment);
    EXPECT_TRUE(licence.platformRestriction);
    EXPECT_EQ(ClassifyLogText("saiu do servidor: foi removido\ndisconnected: server restarting"),
              ReasonClass::Punishment);
    EXPECT_EQ(FindLogBlockReasons("Disconnected by server: SERVIDOR DESLIGANDO (agendado)").reason,
              ReasonClass::RestartConfirmed);
}

TEST(PhraseBookOff, WithoutAPhraseBookOnlyTheBuiltInListsAnswer) {
    ClearPhraseBook();  // the built-in catalogue alone, whatever an earlier test loaded
    AddPhraseFile("Voc\xC3\xAA foi banido\tpunicao\n");
    EXPECT_EQ(FindReasons(std::wstring_view(L"Voc\u00EA foi banido")).reason, ReasonClass::Punishment);
    // Emptying the book takes effect at once: the accented text that matched before now finds
    // nothing, while its unaccented form still matches the built-in list.
    ClearPhraseBook();
    EXPECT_TRUE(PhraseBook().empty());
    EXPECT_EQ(FindReasons(std::wstring_view(L"Voc\u00EA foi banido")).reason, ReasonClass::None);
    EXPECT_EQ(FindReasons(std::wstring_view(L"Voce foi banido")).reason, ReasonClass::Punishment);
}

// The phrase book's own lists: a network drop, a kick of everyone and a
// personal kick's reason marker, beside a phrase of every other list.
class CatalogueWithTheBooksRules : public ::testing::Test {
protected:
    void SetUp() override {
        ClearPhraseBook();
        // Three further lists beside the six of the other fixture. The phrase for a personal kick
        // ends in a colon, and that colon is part of the marker: without it the text after the
        // kick is not read as its reason.
        ASSERT_EQ(AddPhraseFile("Servidor desligando\treinicio\n"
                                "Voc\xC3\xAA foi banido\tpunicao\n"
                                "foi removido\tpalavra-punicao\n"
                                "Saiu do servidor\tdesconexao\n"
                                "Licen\xC3\xA7"
                                "a inv\xC3\xA1lida\trestricao-plataforma\n"
                                "Falha na rede\terro-conexao\n"
                                "Queda da rede\tqueda-rede\n"
                                "Todos expulsos\texpulsao-geral\n"
                                "Voc\xC3\xAA foi expulso:\tmotivo-expulsao\n"),
                  9u);
    }
    void TearDown() override { ClearPhraseBook(); }
};

TEST_F(CatalogueWithTheBooksRules, EachRuleAgainstEveryOtherClass) {
    struct RuleCase {
        const wchar_t* text;
        ReasonClass expected;
        // Names the book rule that applied, which is not the same as the phrases present. Queda da
        // rede. Servidor desligando contains a network drop, but the restart phrase decides, so
        // the rule is None. With a mass kick and a network drop together MassKick is reported,
        // though the class is ConnectionError.
        BookRule rule;
    };
    const RuleCase cases[] = {
        // A network drop: a connection error, beside a disconnect phrase too.
        {L"Queda da rede", ReasonClass::ConnectionError, BookRule::NetworkDrop},
        {L"Disconnected by server: queda da rede", ReasonClass::ConnectionError, BookRule::NetworkDrop},
        {L"Saiu do servidor: QUEDA  DA REDE", ReasonClass::ConnectionError, BookRule::NetworkDrop},
        {L"Disconnected: falha na rede", ReasonClass::UnexplainedDisconnect, BookRule::None},  // not a drop
        {L"Connection rejected: queda da rede. Voc\u00EA foi banido", ReasonClass::Punishment, BookRule::None},
        {L"Disconnected: queda da rede, foi removido", ReasonClass::Punishment, BookRule::None},
        {L"Queda da rede; foi removido", ReasonClass::ConnectionError, BookRule::NetworkDrop},  // a word alone
        {L"Disconnected by server: queda da rede. Servidor desligando", ReasonClass::RestartConfirmed,
         BookRule::None},
        {L"Queda da rede. Servidor desligando", ReasonClass::RestartNotice, BookRule::None},
        {L"Licen\u00E7a inv\u00E1lida. Disconnected: queda da rede", ReasonClass::Punishment, BookRule::None},
        // A kick of everyone: its punishment words do not count, and it confirms a restart.
        {L"Todos expulsos", ReasonClass::None, BookRule::None},
        {L"Disconnected by server: Todos expulsos: manuten\u00E7\u00E3o", ReasonClass::UnexplainedDisconnect,
         BookRule::MassKick},
        {L"Disconnected: todos expulsos, foi removido", ReasonClass::UnexplainedDisconnect, BookRule::MassKick},
        {L"Todos expulsos: servidor desligando", ReasonClass::RestartConfirmed, BookRule::MassKick},
        {L"Disconnected by server: Todos expulsos: servidor desligando", ReasonClass::RestartConfirmed,
         BookRule::MassKick},
        {L"Disconnected by server: Todos expulsos: queda da rede", ReasonClass::ConnectionError, BookRule::MassKick},
        {L"Disconnected by server: Todos expulsos. Voc\u00EA foi banido", ReasonClass::Punishment, BookRule::None},
        {L"Todos expulsos: you have been kicked", ReasonClass::Punishment, BookRule::None},
        {L"Todos expulsos: servidor desligando. Licen\u00E7a inv\u00E1lida", ReasonClass::Punishment,
         BookRule::None},
        // A personal kick: a punishment, unless its reason, after the marker, is a restart.
        {L"Voc\u00EA foi expulso: flood", ReasonClass::Punishment, BookRule::None},
        {L"Voc\u00EA foi expulso: queda da rede", ReasonClass::Punishment, BookRule::None},
        {L"Voc\u00EA foi expulso: Servidor desligando", ReasonClass::RestartConfirmed, BookRule::KickForRestart},
        {L"Disconnected by server: [txAdmin] Voc\u00EA foi expulso: servidor   desligando (06:00).",
         ReasonClass::RestartConfirmed, BookRule::KickForRestart},
        {L"Servidor desligando. Voc\u00EA foi expulso: flood", ReasonClass::Punishment, BookRule::None},
        {L"Disconnected: Voc\u00EA foi expulso servidor desligando", ReasonClass::Punishment,
         BookRule::None},  // no marker: the kick word outranks the restart
        {L"Voc\u00EA foi banido: servidor desligando", ReasonClass::Punishment, BookRule::None},  // a ban stays
        {L"Disconnected: you have been kicked, servidor desligando", ReasonClass::Punishment, BookRule::None},
        {L"Voc\u00EA foi expulso: servidor desligando. Licen\u00E7a inv\u00E1lida", ReasonClass::Punishment,
         BookRule::None},
    };
    for (const RuleCase& c : cases) {
        const TextReasons wide = FindReasons(std::wstring_view(c.text));
        EXPECT_EQ(wide.reason, c.expected) << ToUtf8(c.text);
        EXPECT_EQ(wide.rule, c.rule) << ToUtf8(c.text);
        for (const std::string& bytes : {ToUtf8(c.text), ToLatin1(c.text)}) {
            EXPECT_EQ(FindReasons(std::string_view(bytes)).reason, c.expected) << bytes;
            EXPECT_EQ(FindReasons(std::string_view(bytes)).rule, c.rule) << bytes;
            EXPECT_EQ(ClassifyReason(std::string_view(FoldAsciiLower(bytes))), c.expected) << bytes;
            EXPECT_EQ(FindLogBlockReasons(bytes).reason, c.expected) << bytes;
        }
    }
}

// In a log block every line stands alone: the network drop must share the
// disconnect phrase's line, and a kick's reason the marker's line.
TEST_F(CatalogueWithTheBooksRules, LogBlocksApplyTheRulesLineByLine) {
    struct BlockCase {
        const char* block;
        ReasonClass expected;
        // In these rows the action follows from the class: ConnectionError and RestartConfirmed
        // ask for a recovery, UnexplainedDisconnect suspends unless loading, and Punishment
        // suspends.
        LogBlockAction action;
    };
    // Where a line ends changes the outcome. With the drop on the disconnect's line the block is
    // ConnectionError; moved to the next line, the bare disconnect is the larger class and the
    // recovery becomes a suspension. A marker with nothing after it on its line is a punishment,
    // and the restart on the next line does not soften it. A restart kick does not end the walk,
    // so the ban on the line after it still wins.
    const BlockCase cases[] = {
        {"[net] Disconnected by server: queda da rede\r\n", ReasonClass::ConnectionError,
         LogBlockAction::RequestRecovery},
        {"[net] Disconnected by server\r\n[net] queda da rede\r\n", ReasonClass::UnexplainedDisconnect,
         LogBlockAction::SuspendUnlessLoading},
        {"Disconnected by server: queda da rede\nServidor desligando\n", ReasonClass::ConnectionError,
         LogBlockAction::RequestRecovery},
        {"Voc\xC3\xAA foi expulso:\nServidor desligando\n", ReasonClass::Punishment,
         LogBlockAction::SuspendForPunishment},
        {"Disconnected by server: Voc\xC3\xAA foi expulso: servidor desligando\n", ReasonClass::RestartConfirmed,
         LogBlockAction::RequestRecovery},
        {"Voc\xC3\xAA foi expulso: servidor desligando\nvoc\xC3\xAA foi banido\n", ReasonClass::Punishment,
         LogBlockAction::SuspendForPunishment},
        {"todos expulsos:\nDisconnected by server: manutencao\n", ReasonClass::UnexplainedDisconnect,
         LogBlockAction::SuspendUnlessLoading},
        {"Disconnected by server: todos expulsos, foi removido\nqueda da rede\n", ReasonClass::UnexplainedDisconnect,
         LogBlockAction::SuspendUnlessLoading},
        {"Disconnected by server: todos expulsos: servidor desligando\n", ReasonClass::RestartConfirmed,
         LogBlockAction::RequestRecovery},
    };
    for (const BlockCase& c : cases) {
        EXPECT_EQ(FindLogBlockReasons(c.block).reason, c.expected) << c.block;
        EXPECT_EQ(JudgeLogBlock(c.block).action, c.action) << c.block;
    }
}

// Without the phrase book's own lists every text answers as the catalogue always has.
TEST(PhraseBookOff, WithoutTheBooksListsTheirTextsFollowTheCatalogue) {
    ClearPhraseBook();
    EXPECT_EQ(FindReasons(std::string_view("Disconnected by server: Server->client connection timed out.")).reason,
              ReasonClass::UnexplainedDisconnect);
    // The word kicked counts beside the disconnect phrase, although it concerns all players,
    // because no mass kick phrase is loaded.
    EXPECT_EQ(FindReasons(std::string_view("Disconnected by server: All players kicked: Server restart")).reason,
              ReasonClass::Punishment);
    // Without a marker in the book the restart after the colon excuses nothing, and the kick
    // phrase decides.
    EXPECT_EQ(FindReasons(std::string_view("You have been kicked: server restarting")).reason,
              ReasonClass::Punishment);
    EXPECT_EQ(FindReasons(std::string_view("You have been kicked: server restarting")).rule, BookRule::None);
}
