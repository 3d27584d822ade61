// frases.tsv, the player's phrase book: phrases that join the catalogue's lists
// and match whatever the case and the accents.
//
// One phrase per line: the phrase, a tab, and the class word of the list it
// joins (case and accents of the word do not matter):
//   desconexao            a disconnection
//   punicao               a ban, kick, whitelist refusal, on its own
//   palavra-punicao       a punishment word: counts only beside a disconnection
//   restricao-plataforma  the platform's restriction
//   reinicio              a server restart
//   erro-conexao          a connection error
//   queda-rede            a network drop: a connection error even beside a
//                         disconnection (a punishment or a restart outranks it)
//   expulsao-geral        everyone kicked at once: its punishment words do not
//                         count, and with a restart it is a confirmed restart
//   motivo-expulsao       a personal kick's reason marker ("Você foi expulso:"):
//                         a restart phrase after it is a confirmed restart
// UTF-8, with or without a byte-order mark; a line that is not valid UTF-8 is
// read as ISO-8859-1. Lines end with LF or CR LF; empty lines and lines that
// begin with "#" are ignored. A line that breaks a rule is skipped, never the
// file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "detect/reason_catalogue.h"

// At most this many phrases, each of 4 to 100 characters once folded (accents
// and repeated spaces gone); the first line of a phrase wins, so the player's
// own file overrides the one shipped beside the program.
constexpr std::size_t kMaxBookPhrases = 1000;
constexpr std::size_t kShortestBookPhrase = 4;
constexpr std::size_t kLongestBookPhrase = 100;
// A frases.tsv larger than this is not read: a full book of the longest
// phrases takes about 250 KiB, the shipped one 30.
constexpr std::uint64_t kPhraseBookFileCap = std::uint64_t{1} << 20;

// Appends the phrase lines of one frases.tsv (its bytes as read) to phrases,
// within the limits and without a phrase they already hold; returns how many
// it added.
std::size_t AppendPhraseLines(std::string_view fileBytes, std::vector<BookPhrase>& phrases);
// Puts in use the phrase book in use plus the lines of one more file; returns
// how many phrases that file added.
std::size_t AddPhraseFile(std::string_view fileBytes);
// Puts the built-in lists alone back in use.
void ClearPhraseBook();

struct PhraseBookLoad {
    std::size_t fromDataDir;  // phrases of DataDir\frases.tsv
    std::size_t fromBeside;   // phrases only the file beside the executable added
};
// DataDir\frases.tsv (copied from beside the executable when missing, never
// overwritten), then the file beside the executable; puts the result in use.
PhraseBookLoad LoadPhraseBook();
// The activity-log line that reports a load.
std::wstring PhraseBookLoadLine(const PhraseBookLoad& load);
