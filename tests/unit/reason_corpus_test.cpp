// The shipped phrase book against real texts that FiveM players see:
// data/dev_texts.tsv holds 324 of them (FiveM's client and server, txAdmin's
// locale files in every language, the admin, queue and whitelist resources of
// Brazilian servers), each with what it means and where it comes from. Every
// row is shown to the catalogue as the game shows it, and must give the class
// its meaning calls for; the rows the catalogue's design cannot get right are
// listed below with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "detect/log_verdict.h"
#include "detect/phrase_book.h"
#include "detect/reason_catalogue.h"

namespace {

struct CorpusRow {
    std::string id;
    std::string text;  // as seen, line breaks restored
    std::string kind;
    std::string meaning;
    std::string source;
};

std::string ReadFileBytes(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    return fields;
}

// The corpus writes a line break inside a text as the two characters \n.
std::string RestoreLineBreaks(std::string text) {
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

std::vector<CorpusRow> ReadCorpus() {
    std::vector<CorpusRow> rows;
    const std::string corpus = ReadFileBytes(VRQ_CORPUS_TSV);
    for (std::string_view line : TextFileLines(corpus)) {
        const std::vector<std::string> f = SplitTabs(std::string(line));
        if (f.size() != 7 || f[0] == "id") continue;
        rows.push_back(CorpusRow{f[0], RestoreLineBreaks(f[1]), f[3], f[4], f[6]});
    }
    return rows;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool ContainsIgnoringCase(const std::string& text, const char* part) {
    return FoldAsciiLower(text).find(part) != std::string::npos;
}

// How the game shows a row. FiveM's client puts a server's kick message under
// "Disconnected by server" (NetLibrary.cpp; under "Timed out" when the message
// itself says it timed out) and a server's refusal of a connection after
// "Connection rejected by server: ". The client's own connection errors, and
// every other kind of text (windows, chat, notifications, log lines), are
// shown as they are.
struct Shown {
    std::string text;
    bool afterClientHeading;  // under "Disconnected by server" or "Connection rejected by server"
};

Shown ShowAsTheGameDoes(const CorpusRow& row) {
    if (StartsWith(row.kind, "server kick message")) {
        if (ContainsIgnoringCase(row.text, "disconnected by server")) return {row.text, true};
        if (ContainsIgnoringCase(row.text, "timed out")) return {"Timed out\n" + row.text, false};
        return {"Disconnected by server: " + row.text, true};
    }
    if (StartsWith(row.kind, "server rejection")) {
        if (ContainsIgnoringCase(row.text, "connection rejected")) return {row.text, true};
        const bool clientError = row.source.find("components/net/src/NetLibrary.cpp") != std::string::npos;
        if (clientError) return {row.text, false};
        return {"Connection rejected by server: " + row.text, true};
    }
    return {row.text, false};
}

// The class a meaning calls for. A connection error is one after the
// client's heading too: the phrase book's network drops outrank its
// disconnect phrase.
ReasonClass ClassOfMeaning(const std::string& meaning) {
    if (meaning == "ban" || meaning == "kick" || meaning == "whitelist refusal" || meaning == "platform restriction")
        return ReasonClass::Punishment;
    if (meaning == "disconnected because of a restart") return ReasonClass::RestartConfirmed;
    if (meaning == "server restart announced") return ReasonClass::RestartNotice;
    if (meaning == "connection error") return ReasonClass::ConnectionError;
    if (meaning == "disconnected for another or unknown reason") return ReasonClass::UnexplainedDisconnect;
    return ReasonClass::None;  // crashes, hard negatives and non-events
}

// What the log watcher does, and what the player needs of it.
enum class Action { Nothing, Suspend, Recover };

Action ActionOfMeaning(const std::string& meaning) {
    switch (ClassOfMeaning(meaning)) {
        case ReasonClass::Punishment:
        case ReasonClass::UnexplainedDisconnect: return Action::Suspend;
        case ReasonClass::RestartConfirmed:
        case ReasonClass::ConnectionError: return Action::Recover;
        case ReasonClass::None:
        case ReasonClass::RestartNotice: break;
    }
    return Action::Nothing;
}

// The log watcher's verdict on the text written as one log line.
Action ActionOnLogLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    switch (JudgeLogBlock(text).action) {
        case LogBlockAction::SuspendForPlatformLicence:
        case LogBlockAction::SuspendForPunishment:
        case LogBlockAction::SuspendUnlessLoading: return Action::Suspend;
        case LogBlockAction::RequestRecovery: return Action::Recover;
        case LogBlockAction::Nothing: break;
    }
    return Action::Nothing;
}

const char* NameOf(Action a) {
    switch (a) {
        case Action::Nothing: return "nothing";
        case Action::Suspend: return "suspend";
        case Action::Recover: return "recover";
    }
    return "?";
}

struct Exception {
    ReasonClass given;
    Action action;  // what the log watcher then does
    const char* why;
};

// The rows the design cannot get right, what they give instead, and what the
// player then gets.
const std::map<std::string, Exception> kExceptions = {
    {"DV011",
     {ReasonClass::UnexplainedDisconnect, Action::Suspend,
      "a kick of everyone is never the player's punishment; without a restart in its reason it stays unexplained"}},
    {"DV012",
     {ReasonClass::UnexplainedDisconnect, Action::Suspend,
      "a kick of everyone is never the player's punishment; without a restart in its reason it stays unexplained"}},
    {"DV169",
     {ReasonClass::UnexplainedDisconnect, Action::Suspend,
      "\"Kicked for:\" is txAdmin v4's kick of everyone, never the player's punishment"}},
    {"DV057",
     {ReasonClass::Punishment, Action::Suspend,
      "an error of the whitelist check names the whitelist beside the refusal; a punishment outranks a network drop"}},
    {"DV058",
     {ReasonClass::Punishment, Action::Suspend,
      "a missing identifier names \"whitelisting\" beside the refusal; a punishment outranks a network drop"}},
    {"DV175",
     {ReasonClass::Punishment, Action::Suspend,
      "a failed check names \"banlist/whitelist\" beside the refusal; a punishment outranks a network drop"}},
    {"DV227",
     {ReasonClass::UnexplainedDisconnect, Action::Suspend,
      "the wrong game for the server: no retry fixes it, so it is no network drop"}},
    {"DV228",
     {ReasonClass::UnexplainedDisconnect, Action::Suspend,
      "a game build the server refuses: no retry fixes it, so it is no network drop"}},
};

const char* NameOf(ReasonClass c) {
    switch (c) {
        case ReasonClass::None: return "None";
        case ReasonClass::RestartNotice: return "RestartNotice";
        case ReasonClass::RestartConfirmed: return "RestartConfirmed";
        case ReasonClass::ConnectionError: return "ConnectionError";
        case ReasonClass::Punishment: return "Punishment";
        case ReasonClass::UnexplainedDisconnect: return "UnexplainedDisconnect";
    }
    return "?";
}

std::size_t PhraseLinesOf(const std::string& fileBytes) {
    const TextFileLines lines(fileBytes);
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](std::string_view line) {
        return !line.empty() && line.front() != '#' && line.front() != '\r';
    }));
}

// Texts of the same sources that are no punishment and no restart, shown as
// the game shows them: progress while a server checks its ban list or
// whitelist, admin menus and toasts, warnings, another player's punishment or
// a kick of everyone seen by the admin, and refusals that ask the player to
// restart the game, not the server; and refusals the server meant, which stay
// punishments beside a queue's or a network's words or a restart's.
struct Negative {
    const wchar_t* text;
    ReasonClass expected;
};
const Negative kNegatives[] = {
    // qb-core and qbx_core: the player's ban and whitelist being checked.
    {L"Ol\u00E1 Ana. Estamos verificando se voc\u00EA est\u00E1 banido.", ReasonClass::None},
    {L"Ol\u00E1, Ana. Estamos a verificar se est\u00E1s banido.", ReasonClass::None},
    {L"Bem vindo Ana. Estamos a verificiar se est\u00E1s na whitelist.", ReasonClass::None},
    {L"Sveiki Ana. Tikriname ar J\u016Bs esate u\u017Eblokuotas.", ReasonClass::None},
    {L"Hola Ana. Estamos revisando la lista de baneos.", ReasonClass::None},
    // Brazilian vRP bases and EasyAdmin: progress, admin toasts, warnings, menus.
    {L"Carregando banimentos.", ReasonClass::None},
    {L"Verificando se voc\u00EA est\u00E1 banido.", ReasonClass::None},
    {L"Checking Banlist, please wait.. (40%)", ReasonClass::None},
    {L"Comprobando lista de bans, por favor espera.. (40%)", ReasonClass::None},
    {L"Voc\u00EA kickou o passaporte 12 da cidade.", ReasonClass::None},
    {L"Lucas expulsado", ReasonClass::None},
    {L"Has sido advertido, Motivo: RDM, Advertencia 1/3", ReasonClass::None},
    {L"\u00BFEst\u00E1s seguro de que quieres reiniciar Lucas?", ReasonClass::None},
    // Another player's punishment.
    {L"ANNOUNCEMENT | Lucas has been banned: Cheating", ReasonClass::None},
    {L"(Broadcast) Admin: O Lucas foi banido por hack.", ReasonClass::None},
    {L"O Lucas foi expulso do servidor.", ReasonClass::None},
    {L"Le joueur Lucas a \u00E9t\u00E9 d\u00E9finitivement banni de ce serveur.", ReasonClass::None},
    {L"Spieler Lucas wurde von diesem Server gebannt.", ReasonClass::None},
    {L"\u73A9\u5BB6 Lucas \u56E0\u4F5C\u5F0A\u800C\u88AB\u5C01\u7981", ReasonClass::None},
    // Kicks of someone else or of everyone seen by the admin, and threats of one.
    {L"O Lucas foi kickado da cidade.", ReasonClass::None},
    {L"(Broadcast) Admin: Lucas kicked for: spam no chat", ReasonClass::None},
    {L"Todos os jogadores foram expulsos!", ReasonClass::None},
    {L"Se continuar vai levar kick.", ReasonClass::None},
    {L"Aguarde a aprova\u00E7\u00E3o da sua whitelist no Discord.", ReasonClass::None},
    // Refusals the server meant stay punishments beside a queue's or a network's words.
    {L"Connection rejected by server: \u2757 [QUEUE] Tens que estar whitelisted para entrares neste servidor.",
     ReasonClass::Punishment},
    {L"Connection rejected by server: Voc\u00EA n\u00E3o est\u00E1 no nosso Discord. Ocorreu um erro, tente novamente.",
     ReasonClass::Punishment},
    {L"Disconnected by server: Voc\u00EA foi banido por abuso no rein\u00EDcio do servidor.", ReasonClass::Punishment},
    // FiveM, FXServer and vRP bases asking to restart the game, not telling of a server restart.
    {L"Cannot switch Steam App-ID, please restart FiveM.", ReasonClass::None},
    {L"Connection rejected by server: Client/server version mismatch. Restart your game client to update.",
     ReasonClass::UnexplainedDisconnect},
    {L"Disconnected by server: Invalid client configuration. Restart your game and reconnect.",
     ReasonClass::UnexplainedDisconnect},
    {L"Connection rejected by server: Voc\u00EA est\u00E1 bugado, reinicie o fivem!",
     ReasonClass::UnexplainedDisconnect},
};

class ReasonCorpus : public testing::Test {
protected:
    void TearDown() override { ClearPhraseBook(); }
};

}  // namespace

TEST_F(ReasonCorpus, TheShippedPhraseBookLoadsEveryOneOfItsLines) {
    const std::string book = ReadFileBytes(VRQ_PHRASEBOOK_TSV);
    ASSERT_FALSE(book.empty()) << VRQ_PHRASEBOOK_TSV;
    const std::size_t lines = PhraseLinesOf(book);
    EXPECT_EQ(AddPhraseFile(book), lines) << "a line of the shipped book breaks a rule or repeats another";
    EXPECT_LE(lines, kMaxBookPhrases);
}

TEST_F(ReasonCorpus, TheShippedPhraseBookLeavesTheOtherTextsOfItsSourcesAlone) {
    ASSERT_GT(AddPhraseFile(ReadFileBytes(VRQ_PHRASEBOOK_TSV)), 0u);
    for (const Negative& n : kNegatives) {
        const TextReasons found = FindReasons(std::wstring_view(n.text));
        EXPECT_EQ(NameOf(found.reason), NameOf(n.expected)) << ToUtf8(n.text);
        EXPECT_FALSE(found.platformRestriction) << ToUtf8(n.text);
    }
}

TEST_F(ReasonCorpus, EachRowShownAsTheGameShowsItGivesTheClassAndTheActionOfItsMeaning) {
    const std::vector<CorpusRow> rows = ReadCorpus();
    ASSERT_EQ(rows.size(), 324u);

    // Rows right with the built-in lists alone, to set beside the book's score.
    std::map<std::string, int> builtInRight;
    for (const CorpusRow& row : rows) {
        const Shown shown = ShowAsTheGameDoes(row);
        UsePhraseBook({});
        if (FindReasons(std::wstring_view(FromUtf8(shown.text))).reason == ClassOfMeaning(row.meaning))
            ++builtInRight[row.meaning];
    }
    ASSERT_GT(AddPhraseFile(ReadFileBytes(VRQ_PHRASEBOOK_TSV)), 0u);

    struct Tally {
        int rows = 0;
        int classRight = 0;
        int actionRight = 0;
    };
    std::map<std::string, Tally> score;
    std::size_t exceptionsSeen = 0;
    for (const CorpusRow& row : rows) {
        const Shown shown = ShowAsTheGameDoes(row);
        const ReasonClass wanted = ClassOfMeaning(row.meaning);
        const Action needed = ActionOfMeaning(row.meaning);
        const TextReasons wide = FindReasons(std::wstring_view(FromUtf8(shown.text)));
        const TextReasons bytes = FindReasons(std::string_view(shown.text));
        const Action done = ActionOnLogLine(shown.text);
        SCOPED_TRACE(row.id + " (" + row.meaning + "): " + shown.text);

        EXPECT_EQ(NameOf(bytes.reason), NameOf(wide.reason)) << "the log's bytes and the window's text disagree";
        EXPECT_EQ(bytes.platformRestriction, wide.platformRestriction);
        const auto exception = kExceptions.find(row.id);
        if (exception != kExceptions.end()) {
            ++exceptionsSeen;
            EXPECT_EQ(NameOf(wide.reason), NameOf(exception->second.given)) << "listed: " << exception->second.why;
            EXPECT_EQ(NameOf(done), NameOf(exception->second.action)) << "listed: " << exception->second.why;
        } else {
            EXPECT_EQ(NameOf(wide.reason), NameOf(wanted));
            EXPECT_EQ(NameOf(done), NameOf(needed));
            const bool platform = row.meaning == "platform restriction";
            EXPECT_EQ(wide.platformRestriction, platform) << "the platform's restriction, and only it, is told apart";
        }
        if (shown.afterClientHeading) {
            EXPECT_TRUE(wide.disconnectScreen) << "the client's heading is a disconnect screen";
        }

        Tally& tally = score[row.meaning];
        ++tally.rows;
        if (wide.reason == wanted) ++tally.classRight;
        if (done == needed) ++tally.actionRight;
    }
    EXPECT_EQ(exceptionsSeen, kExceptions.size()) << "an exception names a row the corpus does not hold";

    for (const auto& [meaning, tally] : score)
        std::cout << "  " << meaning << ": class " << tally.classRight << ", action " << tally.actionRight << " of "
                  << tally.rows << " (class with the built-in lists alone: " << builtInRight[meaning] << ")\n";
}
