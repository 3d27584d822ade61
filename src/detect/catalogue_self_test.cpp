#include "detect/catalogue_self_test.h"

#include <algorithm>
#include <string>

#include "base/activity_log.h"
#include "detect/crash_rules.h"
#include "detect/phrase_book.h"
#include "detect/reason_catalogue.h"

namespace {

// Texts that only the phrase book reads right: a restart that never says
// "restart", a ban with its accents shown without disconnect words, an
// admin's notice that must stay nothing, and one text for each of the book's
// own rules: a network drop, a kick of everyone for a restart, and a kick
// whose reason is the restart.
struct PhraseSample {
    const wchar_t* name;
    const wchar_t* text;
};
const PhraseSample kPhraseSamples[] = {
    {L"desligamento agendado", L"Disconnected by server: [txAdmin] Servidor desligando (agendado para 06:00)."},
    {L"ban na tela", L"Voc\u00EA foi banido deste servidor"},
    {L"aviso ao admin", L"O jogador foi expulso!"},
    {L"queda de rede", L"Disconnected by server: Server->client connection timed out. Last seen 45102 msec ago."},
    {L"kick de todos", L"Disconnected by server: [txAdmin] All players kicked: Server restart in 1 minute."},
    {L"kick pelo restart", L"Disconnected by server: [txAdmin] Voc\u00EA foi expulso: Rein\u00EDcio do servidor."},
};

const wchar_t* ReasonName(ReasonClass reason) {
    switch (reason) {
        case ReasonClass::None: return L"nada";
        case ReasonClass::RestartNotice: return L"aviso de reinicio";
        case ReasonClass::RestartConfirmed: return L"reinicio confirmado";
        case ReasonClass::ConnectionError: return L"erro de conexao";
        case ReasonClass::Punishment: return L"punicao";
        case ReasonClass::UnexplainedDisconnect: return L"desconexao sem motivo";
    }
    return L"?";
}

void LogPhraseBookSamples() {
    std::wstring line = L"TESTE FRASES: " + std::to_wstring(PhraseBook().size()) + L" frases";
    for (const PhraseSample& sample : kPhraseSamples)
        line +=
            std::wstring(L"; ") + sample.name + L": " + ReasonName(FindReasons(std::wstring_view(sample.text)).reason);
    LogActivity(line + L".");
}

}  // namespace

void RunCatalogueSelfTest() {
    LoadCrashRules();
    LoadPhraseBook();
    std::size_t selfMatches = 0;
    for (const CrashRule& rule : crashRules) {
        const auto matches = MatchCrashRules(rule.pattern);
        selfMatches += std::find(matches.begin(), matches.end(), &rule) != matches.end();
    }
    const std::size_t multiple = MatchCrashRules(L"Fatal error: 0xc0000005").size();
    const bool negativeOk = MatchCrashRules(L"ordinary sample xyz").empty();
    LogActivity(L"TESTE: " + std::to_wstring(selfMatches) + L"/" + std::to_wstring(crashRules.size()) +
                L" regras; teste multiplo: " + std::to_wstring(multiple) + L"; negativo: " +
                (negativeOk ? L"OK" : L"FALHOU"));
    LogActivity(L"Teste textual simulado; nenhum processo foi fechado.");
    LogPhraseBookSamples();
}
