/*
 * Turns the lines of a frases.tsv into folded phrases, each tied to one catalogue list, and hands
 * the finished book to UsePhraseBook. AppendPhraseLines changes only the vector it is given, so
 * several files can be gathered before the book in use is replaced. Files go in by precedence,
 * because a phrase already held is not added again.
 */
#include "detect/phrase_book.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "base/text.h"
#include "detect/text_folding.h"

namespace {

struct ClassWord {
    const char* word;
    PhraseList list;
};

constexpr ClassWord kClassWords[] = {
    {"desconexao", PhraseList::Disconnect},          {"punicao", PhraseList::ExplicitPunishment},
    {"palavra-punicao", PhraseList::PunishmentWord}, {"restricao-plataforma", PhraseList::PlatformRestriction},
    {"reinicio", PhraseList::ServerRestart},         {"erro-conexao", PhraseList::ConnectionError},
    {"queda-rede", PhraseList::NetworkDrop},         {"expulsao-geral", PhraseList::MassKick},
    {"motivo-expulsao", PhraseList::KickReason},
};

// One class word for every list, in the lists' order.
constexpr bool OneWordPerListInOrder() {
    // The size is compared first, so the loop cannot read past the array.
    if (std::size(kClassWords) != kPhraseListCount) return false;
    for (unsigned i = 0; i < kPhraseListCount; ++i)
        if (kClassWords[i].list != static_cast<PhraseList>(i)) return false;
    return true;
}
static_assert(OneWordPerListInOrder(), "every phrase list needs its class word in frases.tsv");

std::optional<PhraseList> ListOfWord(const std::wstring& word) {
    const std::string folded = FoldPhrase(word);
    for (const ClassWord& w : kClassWords)
        if (folded == w.word) return w.list;
    return std::nullopt;
}

std::size_t CharacterCount(const std::string& utf8) {
    // Counts the bytes that do not continue a UTF-8 character: "ç" is C3 A7, and only C3 counts.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Control characters and U+FFFD never belong to a phrase.
bool HasForbiddenCharacter(const std::wstring& text) {
    // Tab is let through because the whole line is tested, separator included.
    return std::any_of(text.begin(), text.end(),
                       [](wchar_t c) { return (c < 0x20 && c != L'\t') || c == 0x7F || c == 0xFFFD; });
}

}  // namespace

std::size_t AppendPhraseLines(std::string_view fileBytes, std::vector<BookPhrase>& phrases) {
    // Left in place, the mark would join the first line and hide a "#" at its start.
    if (fileBytes.substr(0, 3) == "\xEF\xBB\xBF") fileBytes.remove_prefix(3);
    std::size_t added = 0;
    std::unordered_set<std::string> held;
    for (const BookPhrase& p : phrases)
        held.insert(p.folded);
    for (std::string_view line : TextFileLines(fileBytes)) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a last line without LF
        if (line.empty() || line.front() == '#') continue;
        // The encoding is chosen line by line, so one ISO-8859-1 line does not affect its
        // neighbours.
        const std::wstring text = IsUtf8(line) ? FromUtf8(line) : FromLatin1(line);
        const std::size_t tab = text.find(L'\t');
        if (tab == std::wstring::npos || HasForbiddenCharacter(text)) continue;
        // Everything after the first tab is the class word; a further column makes it unknown and
        // the line is skipped.
        const std::optional<PhraseList> list = ListOfWord(text.substr(tab + 1));
        if (!list) continue;
        const std::wstring written = TrimText(text.substr(0, tab));
        std::string folded = FoldPhrase(written);
        const std::size_t characters = CharacterCount(folded);
        if (characters < kShortestBookPhrase || characters > kLongestBookPhrase) continue;
        // The limit counts phrases already in the vector, so all files share it. Only a valid line
        // reaches this test, and the first one past the limit ends the reading.
        if (phrases.size() >= kMaxBookPhrases) break;
        // Compares the folded phrase alone, so a repeat under another class word is dropped too.
        if (!held.insert(folded).second) continue;
        phrases.push_back(BookPhrase{written, std::move(folded), *list});
        ++added;
    }
    return added;
}

std::size_t AddPhraseFile(std::string_view fileBytes) {
    // Works on a copy, and the book in use stays whole until UsePhraseBook replaces it.
    std::vector<BookPhrase> phrases = PhraseBook();
    const std::size_t added = AppendPhraseLines(fileBytes, phrases);
    UsePhraseBook(std::move(phrases));
    return added;
}

// An empty book adds nothing to the built-in lists.
void ClearPhraseBook() { UsePhraseBook({}); }

std::wstring PhraseBookLoadLine(const PhraseBookLoad& load) {
    // Like the crash rules' line, it names the usual folder whatever DataDir is.
    return L"Frases: " + std::to_wstring(load.fromDataDir) + L" frases carregadas de %APPDATA%\\VRQ\\frases.tsv e " +
           std::to_wstring(load.fromBeside) + L" do frases.tsv ao lado do vrq.exe.";
}
