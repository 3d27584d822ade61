// Any bytes as frases.tsv, then as a log block and as window text: loading
// keeps the book's limits, every phrase loaded is found in its own text, and
// matching never crashes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "detect/phrase_book.h"
#include "detect/reason_catalogue.h"
#include "detect/text_folding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ClearPhraseBook();
    AddPhraseFile(bytes);
    const std::vector<BookPhrase>& book = PhraseBook();
    if (book.size() > kMaxBookPhrases) std::abort();
    for (const BookPhrase& phrase : book) {
        if (phrase.folded != FoldPhrase(phrase.written)) std::abort();
        const std::wstring text = FromUtf8(phrase.folded);
        if (text.size() < kShortestBookPhrase || text.size() > kLongestBookPhrase) std::abort();
        bool found = false;
        for (const PhraseFound& p : FindPhrases(ToUtf8(phrase.written)))
            found = found || (p.fromPhraseBook && p.phrase == phrase.written);
        if (!found) std::abort();
    }
    FindLogBlockReasons(bytes);
    FindReasons(std::string_view(bytes));
    FindReasons(std::wstring_view(FromUtf8(bytes)));
    FindReasons(std::wstring_view(FromLatin1(bytes)));
    return 0;
}
