// Loading frases.tsv from the data folder and from beside the executable.
#include "base/player_file.h"
#include "detect/phrase_book.h"

PhraseBookLoad LoadPhraseBook() {
    const PlayerFileCopies files = ReadPlayerFile(L"frases.tsv", kPhraseBookFileCap);
    std::vector<BookPhrase> phrases;
    PhraseBookLoad load{0, 0};
    if (files.own) load.fromDataDir = AppendPhraseLines(*files.own, phrases);
    if (files.beside) load.fromBeside = AppendPhraseLines(*files.beside, phrases);
    UsePhraseBook(std::move(phrases));
    return load;
}
