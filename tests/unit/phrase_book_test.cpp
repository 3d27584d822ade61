/*
 * Checks how phrase files become the phrase book: a line holds a phrase, a tab and a class word;
 * the phrase is folded, which evens out case, accents and runs of spaces, and the class word
 * chooses its PhraseList. AddPhraseFile works on bytes already in memory and returns how many
 * phrases it added. LoadPhraseBook takes the player's file in DataDir first, then the one beside
 * vrq.exe, and counts each apart. Both fill one book shared by the whole program, where the first
 * line of a phrase wins, so the fixture empties it around each test.
 */
#include "detect/phrase_book.h"

#include "sim_fixture.h"

namespace {

// The defaulted comparison lets whole books be compared, order included; the phrase as written is
// left out and checked apart.
struct Loaded {
    std::string folded;
    PhraseList list;
    bool operator==(const Loaded&) const = default;
};

std::vector<Loaded> Phrases() {
    std::vector<Loaded> loaded;
    for (const BookPhrase& p : PhraseBook())
        loaded.push_back({p.folded, p.list});
    return loaded;
}

}  // namespace

class PhraseBookTest : public SimTest {
protected:
    // The folders differ, so that the player's file and the shipped one are two files. A test with
    // several rounds calls this again to begin each from a fresh machine and an empty book.
    void SetUp() override {
        SimTest::SetUp();
        ClearPhraseBook();
        DataDir = sim::TempFolder() + L"\\dados";
        sim::SetExecutablePath(sim::TempFolder() + L"\\programa\\vrq.exe");
    }
    // The book outlives the test object, and phrases left in it would still be there for later
    // tests in the same program.
    void TearDown() override { ClearPhraseBook(); }
    static std::wstring Own() { return DataDir + L"\\frases.tsv"; }
    static std::wstring Beside() { return sim::TempFolder() + L"\\programa\\frases.tsv"; }
};

TEST_F(PhraseBookTest, TheLineRulesOfTheFile) {
    // Eleven lines give a phrase; repeated and refused ones are not counted. Some literals are
    // split after a hex escape because the escape takes in every hex digit that follows: \xE7a
    // would be one character, not two. UTF-8 and ISO-8859-1 lines stand together, so the encoding
    // cannot be settled for the file as a whole.
    const std::size_t added = AddPhraseFile(
        "\xEF\xBB\xBF# comentario\tpunicao\r\n"            // a comment after the byte-order mark
        "Servidor desligando\treinicio\r\n"                // CR LF
        "Voc\xC3\xAA foi banido\tPuni\xC3\xA7\xC3\xA3o\n"  // LF; the class word with accents and a capital
        "  Server   shutting down \t REINICIO \t\n"        // spaces and tabs around both fields
        "expulso\tpalavra-punicao\n"
        "Nenhuma licen\xE7"
        "a v\xE1lida\trestricao-plataforma\n"                                                           // ISO-8859-1
        "\xD0\x92\xD1\x8B \xD0\xB7\xD0\xB0\xD0\xB1\xD0\xB0\xD0\xBD\xD0\xB5\xD0\xBD\xD1\x8B\tpunicao\n"  // Cyrillic
        "\xE4\xBD\xA0\xE5\xB7\xB2\xE8\xA2\xAB\xE5\xB0\x81\xE7\xA6\x81\tpunicao\n"                       // Chinese
        "Falha na rede\terro-conexao\n"
        "Saiu do servidor\tdesconexao\n"
        "sem classe\n"            // no tab
        "desconexao\n"            // a class word alone is no phrase either
        "frase\tbanimento\n"      // no such class word
        "frase\tpunicao extra\n"  // nor this
        "abc\tpunicao\n"          // 3 characters
        "a\xCC\x81"
        "b\xCC\x81"
        "c\xCC\x81\tpunicao\n"  // 3 once the marks are gone
        "\tpunicao\n"           // no phrase
        "com\x01"
        "controle\tpunicao\n"            // a control character
        "VOCE FOI BANIDO\tdesconexao\n"  // the same phrase again: the first wins
        " # espaco\tpunicao\n"           // not a comment: a phrase
        "\n"
        "ultima sem fim de linha\treinicio\r");
    EXPECT_EQ(added, 11u);
    const std::vector<Loaded> expected = {
        {"servidor desligando", PhraseList::ServerRestart},
        {"voce foi banido", PhraseList::ExplicitPunishment},
        {"server shutting down", PhraseList::ServerRestart},
        {"expulso", PhraseList::PunishmentWord},
        {"nenhuma licenca valida", PhraseList::PlatformRestriction},
        {"\xD0\xB2\xD1\x8B \xD0\xB7\xD0\xB0\xD0\xB1\xD0\xB0\xD0\xBD\xD0\xB5\xD0\xBD\xD1\x8B",
         PhraseList::ExplicitPunishment},
        {"\xE4\xBD\xA0\xE5\xB7\xB2\xE8\xA2\xAB\xE5\xB0\x81\xE7\xA6\x81", PhraseList::ExplicitPunishment},
        {"falha na rede", PhraseList::ConnectionError},
        {"saiu do servidor", PhraseList::Disconnect},
        {"# espaco", PhraseList::ExplicitPunishment},
        {"ultima sem fim de linha", PhraseList::ServerRestart},
    };
    EXPECT_EQ(Phrases(), expected);
    EXPECT_EQ(PhraseBook()[1].written, L"Voc\u00EA foi banido");  // kept as written, for the player
    EXPECT_EQ(PhraseBook()[4].written, L"Nenhuma licen\u00E7a v\u00E1lida");
}

// The class words of the lists only the phrase book fills, whatever their
// case and accents; near misses are no class word.
TEST_F(PhraseBookTest, TheClassWordsOfTheBooksOwnLists) {
    // A missing second half, a space or an underscore for the hyphen, or a hyphen too many makes
    // an unknown class word, and the line is dropped. The colon that ends a phrase belongs to it.
    const std::size_t added = AddPhraseFile(
        "connection timed out\tqueda-rede\n"
        "all players kicked\tExpuls\xC3\xA3o-Geral\n"
        "you have been kicked:\tMOTIVO-EXPULS\xC3\x83O\r\n"
        "queda\tqueda\n"
        "kick geral\texpulsao geral\n"
        "foi expulso:\tmotivo_expulsao\n"
        "rede caiu\tqueda-rede-\n");
    EXPECT_EQ(added, 3u);
    const std::vector<Loaded> expected = {
        {"connection timed out", PhraseList::NetworkDrop},
        {"all players kicked", PhraseList::MassKick},
        {"you have been kicked:", PhraseList::KickReason},
    };
    EXPECT_EQ(Phrases(), expected);
}

TEST_F(PhraseBookTest, AtMost1000PhrasesOf4To100Characters) {
    std::string file = std::string(101, 'x') + "\tpunicao\n" + std::string(100, 'y') + "\tpunicao\n";
    file += std::string(99, 'z') + "\xC3\xA9\tpunicao\n";  // 100 characters, 101 bytes
    // The line of y and the line of z take the first two places, so 998 of these still fit:
    // numbers 0 to 997, the last at index 999.
    for (int i = 0; i < 1000; ++i)
        file += "frase numero " + std::to_string(i) + "\treinicio\n";
    EXPECT_EQ(AddPhraseFile(file), 1000u);
    ASSERT_EQ(PhraseBook().size(), 1000u);
    EXPECT_EQ(PhraseBook()[0].folded, std::string(100, 'y'));
    EXPECT_EQ(PhraseBook()[1].folded, std::string(99, 'z') + "e");
    EXPECT_EQ(PhraseBook()[999].folded, "frase numero 997");
    EXPECT_EQ(AddPhraseFile("mais uma frase\treinicio\n"), 0u);  // the book is full
}

// Repeated lines, however many, and the same phrase spelt otherwise keep the
// first line's phrase and list, in the order first seen.
TEST_F(PhraseBookTest, RepeatedPhrasesKeepTheirFirstLine) {
    std::string file;
    // Each round adds 57 bytes, 1140000 in all, which is more than kPhraseBookFileCap. The phrase
    // on the very last line is still added, so AddPhraseFile itself does not apply that cap. The
    // 40000 lines hold four different phrases, and "Servidor desligado" makes the fifth.
    for (int i = 0; i < 20000; ++i)
        file += std::string(i == 0 ? "Servidor desligando\treinicio\n" : "SERVIDOR  DESLIGANDO\tpunicao\n") + "frase " +
                std::to_string(i % 3) + " repetida\tdesconexao\n";
    EXPECT_EQ(AddPhraseFile(file + "Servidor desligado\treinicio\n"), 5u);
    EXPECT_EQ(Phrases(), (std::vector<Loaded>{{"servidor desligando", PhraseList::ServerRestart},
                                              {"frase 0 repetida", PhraseList::Disconnect},
                                              {"frase 1 repetida", PhraseList::Disconnect},
                                              {"frase 2 repetida", PhraseList::Disconnect},
                                              {"servidor desligado", PhraseList::ServerRestart}}));
    EXPECT_EQ(AddPhraseFile(file), 0u);  // all already in the book
}

TEST_F(PhraseBookTest, AFileOverTheCapIsRefusedWithOneLineAndTheOtherFileStillLoads) {
    // Fills up to an exact size with one comment line, which adds no phrase. The 2 stands for the
    // '#' and the line feed: after the 20 bytes of the player's line, 1048554 x reach 1048576. The
    // size must be at least that of the lines plus 2, or the unsigned subtraction wraps.
    const auto ofSize = [](const std::string& lines, std::uint64_t size) {
        return lines + "#" + std::string(static_cast<std::size_t>(size) - lines.size() - 2, 'x') + "\n";
    };
    for (const std::uint64_t size : {kPhraseBookFileCap - 1, kPhraseBookFileCap, kPhraseBookFileCap + 1}) {
        SCOPED_TRACE(size);
        SetUp();
        sim::PutFile(Own(), ofSize("Minha frase\tpunicao\n", size));
        sim::PutFile(Beside(), "Servidor desligando\treinicio\n");
        const PhraseBookLoad load = LoadPhraseBook();
        const bool read = size <= kPhraseBookFileCap;
        EXPECT_EQ(load.fromDataDir, read ? 1u : 0u);
        EXPECT_EQ(load.fromBeside, 1u);
        if (read) {
            EXPECT_TRUE(Messages().empty());
        } else {
            EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"Arquivo ignorado: %APPDATA%\\VRQ\\frases.tsv tem "
                                                             L"1048577 bytes, acima do limite de 1048576 bytes."}));
        }
    }
}

// Characters, not bytes, are counted; control characters and DEL are refused, '~' is not.
TEST_F(PhraseBookTest, EveryCharacterCountsOnceAndOnlyControlsAreRefused) {
    // These are 100 characters in 200 bytes: counting bytes would refuse a phrase that is just
    // within the limit.
    std::string cyrillic;
    for (int i = 0; i < 100; ++i)
        cyrillic += "\xD1\x8B";  // every continuation byte odd
    EXPECT_EQ(AddPhraseFile(cyrillic + "\tpunicao\n"), 1u);
    EXPECT_EQ(AddPhraseFile("com\x1F"
                            "controle\tpunicao\n"
                            "com\x7F"
                            "apagar\tpunicao\n"),
              0u);
    EXPECT_EQ(AddPhraseFile("com ~ til\tpunicao\n"), 1u);
    // U+FFFD stands for a character that was lost: no phrase may hold one.
    EXPECT_EQ(AddPhraseFile("texto \xEF\xBF\xBD perdido\tpunicao\n"), 0u);
}

TEST_F(PhraseBookTest, TheBesideFileIsCopiedOnceAndThePlayersCopyWins) {
    sim::PutFile(Beside(), "Servidor desligando\treinicio\r\nVoc\xC3\xAA foi banido\tpunicao\r\n");
    // The player has no file yet, so the shipped one is copied to DataDir and read from there. The
    // shipped file then adds nothing, as its two phrases are already in the book: 2 and 0.
    PhraseBookLoad load = LoadPhraseBook();
    EXPECT_EQ(sim::FileBytes(Own()), sim::FileBytes(Beside()));
    EXPECT_EQ(load.fromDataDir, 2u);
    EXPECT_EQ(load.fromBeside, 0u);
    EXPECT_EQ(PhraseBookLoadLine(load),
              L"Frases: 2 frases carregadas de %APPDATA%\\VRQ\\frases.tsv e 0 do frases.tsv ao lado do vrq.exe.");

    // The player's copy is never overwritten; what only the shipped file holds is still added.
    sim::PutFile(Own(), "servidor desligando\tdesconexao\r\nMinha frase\tpunicao\r\n");
    // The count of 2 takes in "servidor desligando", which the first load had already added, so a
    // load starts from an empty book. The player's class for it wins because that file is read
    // first.
    load = LoadPhraseBook();
    EXPECT_EQ(sim::FileBytes(Own()), "servidor desligando\tdesconexao\r\nMinha frase\tpunicao\r\n");
    EXPECT_EQ(load.fromDataDir, 2u);
    EXPECT_EQ(load.fromBeside, 1u);
    EXPECT_EQ(Phrases(), (std::vector<Loaded>{{"servidor desligando", PhraseList::Disconnect},
                                              {"minha frase", PhraseList::ExplicitPunishment},
                                              {"voce foi banido", PhraseList::ExplicitPunishment}}));
}

TEST_F(PhraseBookTest, FilesThatCannotBeReadLeaveTheBookEmptyOrPartial) {
    EXPECT_EQ(PhraseBookLoadLine(LoadPhraseBook()),
              L"Frases: 0 frases carregadas de %APPDATA%\\VRQ\\frases.tsv e 0 do frases.tsv ao lado do vrq.exe.");
    EXPECT_TRUE(PhraseBook().empty());

    sim::PutFile(Beside(), "Servidor desligando\treinicio\n");
    // The copy fails once: no file appears in DataDir, yet the shipped one is still read from its
    // own place.
    sim::FailCall(sim::Fault::CopyFileIfMissing, 1);
    PhraseBookLoad load = LoadPhraseBook();
    EXPECT_FALSE(sim::FileExists(Own()));
    EXPECT_EQ(load.fromDataDir, 0u);
    EXPECT_EQ(load.fromBeside, 1u);

    sim::PutFile(Own(), "Minha frase\tpunicao\n");
    // The player's file exists but cannot be read: it counts as 0 phrases and does not keep the
    // other from loading.
    sim::LockFile(Own());
    load = LoadPhraseBook();
    EXPECT_EQ(load.fromDataDir, 0u);
    EXPECT_EQ(load.fromBeside, 1u);
}

TEST_F(PhraseBookTest, AnEmptyOrCommentOnlyFileLeavesTheBuiltInListsAlone) {
    // A lone byte-order mark must not end up as a phrase, nor a line that has no tab and so no
    // class.
    for (const char* file : {"", "\xEF\xBB\xBF", "# so comentarios\r\n\r\n", "sem tab\n"}) {
        EXPECT_EQ(AddPhraseFile(file), 0u);
        EXPECT_TRUE(PhraseBook().empty());
    }
}
