/*
 * Checks how crash rules are read from tab-separated files, and how they are then searched in a
 * text. LoadCrashRules rebuilds the global crashRules from the player's file in DataDir followed
 * by the one beside the executable, copying the latter over when the player has none.
 * MatchCrashRules and ClassifyCrash read that table, so a test fills it before calling them. The
 * matching tests also compare results with a plain reference search.
 */
#include "detect/crash_rules.h"

#include <random>

#include "reference_crash_rules.h"
#include "sim_fixture.h"

namespace {

// Rule lines, then a comment that brings the file to exactly size bytes.
std::string FileOfSize(const std::string& lines, std::uint64_t size) {
    // The 2 stands for the '#' and the final line feed: 14 bytes of rules and a size of 1,048,577
    // give 14 + 1 + 1,048,561 + 1. The size must be at least lines.size() + 2, or the unsigned
    // subtraction wraps round.
    return lines + "#" + std::string(static_cast<std::size_t>(size) - lines.size() - 2, 'x') + "\n";
}

}  // namespace

class CrashRulesTest : public SimTest {
protected:
    // The data folder and the program folder are kept apart so that the player's file and the
    // shipped one are two different paths. DataDir is set directly, without going through
    // InitialiseDataDir.
    void SetUp() override {
        SimTest::SetUp();
        DataDir = sim::TempFolder() + L"\\dados";
        sim::SetExecutablePath(sim::TempFolder() + L"\\programa\\vrq.exe");
    }
    static std::wstring Own() { return DataDir + L"\\crashes.tsv"; }
    static std::wstring Beside() { return sim::TempFolder() + L"\\programa\\crashes.tsv"; }
    static std::vector<std::wstring> Patterns() {
        std::vector<std::wstring> patterns;
        for (const CrashRule& r : crashRules)
            patterns.push_back(r.pattern);
        return patterns;
    }
};

TEST_F(CrashRulesTest, TheLineRulesOfTheFile) {
    sim::PutFile(Own(),
                 "abc\tcurto\t\r\n"                  // 3 characters: skipped
                 "ABCD\tQuatro\t\r\n"                // upper case stored lower, empty guidance
                 "umtab\tsomente\r\n"                // one tab: skipped
                 "tres\tRotulo\tdica\tcom tab\r\n"   // further tabs stay in the guidance
                 "#coment\tario\tx\r\n"              // a comment even with tabs
                 " #espaco\tNao e comentario\t\r\n"  // begins with a space: a rule
                 "\r\n"
                 "tab no fim\t\r\n"                    // first tab is the last character
                 "\xE9rro grave\tAcentuado\t\xE9\r\n"  // bytes are characters 0-255
                 "sem rotulo\t\tdica\r\n"              // an empty label
                 "dois cr\tR\tdica\r\r\n"              // only the CR before the LF goes
                 " com espaco \t Rotulo \t dica \r");  // nothing trimmed; final CR without LF dropped
    LoadCrashRules();
    // Twelve lines go in and five are dropped: the short pattern, the line with one tab, the
    // comment, the blank line and the one whose only tab ends it.
    ASSERT_EQ(crashRules.size(), 7u);
    EXPECT_EQ(Patterns(), (std::vector<std::wstring>{L"abcd", L"tres", L" #espaco", L"\u00E9rro grave", L"sem rotulo",
                                                     L"dois cr", L" com espaco "}));
    EXPECT_EQ(crashRules[0].label, L"Quatro");
    EXPECT_EQ(crashRules[0].guidance, L"");
    EXPECT_EQ(crashRules[1].guidance, L"dica\tcom tab");
    EXPECT_EQ(crashRules[3].guidance, L"\u00E9");
    EXPECT_EQ(crashRules[4].label, L"");
    EXPECT_EQ(crashRules[4].guidance, L"dica");
    EXPECT_EQ(crashRules[5].guidance, L"dica\r");
    EXPECT_EQ(crashRules[6].label, L" Rotulo ");
    EXPECT_EQ(crashRules[6].guidance, L" dica ");
}

// The last line loses its line end, whichever it is, and nothing more.
TEST_F(CrashRulesTest, TheLastLineLosesOnlyItsLineEnd) {
    struct Case {
        const char* bytes;
        const wchar_t* guidance;
    };
    const Case cases[] = {
        {"falha\tR\tdica", L"dica"},     {"falha\tR\tdica\r", L"dica"},       {"falha\tR\tdica\n", L"dica"},
        {"falha\tR\tdica\r\n", L"dica"}, {"falha\tR\tdica\r\r\n", L"dica\r"}, {"falha\tR\tdica\r\r", L"dica\r"},
    };
    for (const Case& c : cases) {
        // All cases use the same pattern, and a repeated pattern keeps its first row, so without
        // this the later cases would be checked against the guidance of the first.
        crashRules.clear();
        AddCrashRules(c.bytes);
        ASSERT_EQ(crashRules.size(), 1u) << c.bytes;
        EXPECT_EQ(crashRules[0].guidance, c.guidance) << c.bytes;
    }
}

TEST_F(CrashRulesTest, AByteOrderMarkIsPartOfTheFirstLine) {
    sim::PutFile(Own(), "\xEF\xBB\xBFprimeira\tR\t\nsegunda\tR\t\n");
    LoadCrashRules();
    // The three bytes of the mark become three characters of the pattern, which therefore matches
    // only a text that has them too. The second line is not affected.
    EXPECT_EQ(Patterns(), (std::vector<std::wstring>{L"\u00EF\u00BB\u00BFprimeira", L"segunda"}));
    EXPECT_TRUE(MatchCrashRules(L"primeira").empty());
}

TEST_F(CrashRulesTest, TheBesideFileIsCopiedOnceAndThePlayersCopyWins) {
    sim::PutFile(Beside(), "padrao\tDo programa\tA\r\nextra\tSo do programa\tB\r\n");
    LoadCrashRules();
    EXPECT_EQ(sim::FileBytes(Own()), sim::FileBytes(Beside()));
    // After the copy both files hold the same two rows. They still make two rules and not four,
    // because the second file's patterns are already taken.
    EXPECT_EQ(crashRules.size(), 2u);

    sim::PutFile(Own(), "padrao\tDo jogador\tC\r\n");
    LoadCrashRules();  // no overwrite now that the player has a file
    EXPECT_EQ(sim::FileBytes(Own()), "padrao\tDo jogador\tC\r\n");
    // The table is built anew by each load. The player's row comes first and blocks the shipped
    // row with the same pattern, while "extra", absent from the player's file, is still added from
    // the shipped one.
    ASSERT_EQ(crashRules.size(), 2u);
    EXPECT_EQ(crashRules[0].label, L"Do jogador");
    EXPECT_EQ(crashRules[1].label, L"So do programa");
}

TEST_F(CrashRulesTest, AtMost300RowsAndPatternsOf4To150Characters) {
    // The 151-character pattern is skipped and uses up no place in the table, so the 150-character
    // one becomes row 0.
    std::string file = std::string(151, 'x') + "\tlongo\t\n" + std::string(150, 'y') + "\tmaximo\t\n";
    for (int i = 0; i < 301; ++i)
        file += "regra" + std::to_string(i) + "\tR\t\n";
    sim::PutFile(Own(), file);
    LoadCrashRules();
    ASSERT_EQ(crashRules.size(), 300u);
    EXPECT_EQ(crashRules[0].label, L"maximo");
    // Row 0 is "maximo", which leaves 299 places for regra0 to regra298; regra299 and regra300 no
    // longer fit.
    EXPECT_EQ(crashRules[299].pattern, L"regra298");
}

TEST_F(CrashRulesTest, GuidanceOfAtMost500CharactersLikeAPatternOfAtMost150) {
    sim::PutFile(Own(), "padrao um\tR\t" + std::string(500, 'g') + "\n" +        // at the cap
                            "padrao dois\tR\t" + std::string(501, 'g') + "\n" +  // one more: skipped
                            "padrao dois\tCurta\tdica\n");                       // so its pattern is still free
    LoadCrashRules();
    EXPECT_EQ(Patterns(), (std::vector<std::wstring>{L"padrao um", L"padrao dois"}));
    EXPECT_EQ(crashRules[0].guidance, std::wstring(500, L'g'));
    EXPECT_EQ(crashRules[1].label, L"Curta");
}

TEST_F(CrashRulesTest, RepeatedPatternsKeepTheirFirstRowHoweverManyAndInWhateverCase) {
    std::string file;
    // Some 40,000 rows with only two distinct patterns. If repeats counted towards the 300 rows,
    // "regra c" at the very end would find the table full. The file is about 520,000 bytes, so it
    // stays below the size cap.
    for (int i = 0; i < 20000; ++i)
        file += std::string(i == 0  ? "regra a\tPrimeira"
                            : i % 2 ? "REGRA A\tOutra"
                                    : "Regra A\tOutra") +
                "\t\nregra b\tB\t\n";
    file += "regra c\tC\t\n";
    sim::PutFile(Own(), file);
    LoadCrashRules();
    EXPECT_EQ(Patterns(), (std::vector<std::wstring>{L"regra a", L"regra b", L"regra c"}));
    EXPECT_EQ(crashRules[0].label, L"Primeira");
}

TEST_F(CrashRulesTest, AFileOverTheCapIsRefusedWithOneLineAndTheOtherFileStillLoads) {
    struct Case {
        std::uint64_t size;
        bool read;
    };
    // The cap itself is still allowed: 1,048,576 bytes are read and 1,048,577 are not.
    const Case cases[] = {{kCrashRulesFileCap - 1, true}, {kCrashRulesFileCap, true}, {kCrashRulesFileCap + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        SetUp();
        sim::PutFile(Own(), FileOfSize("do jogador\tJ\t\n", c.size));
        // The shipped file has a different pattern, so the result shows which of the two files was
        // read.
        sim::PutFile(Beside(), "do programa\tP\t\n");
        LoadCrashRules();
        if (c.read) {
            EXPECT_EQ(Patterns(), (std::vector<std::wstring>{L"do jogador", L"do programa"}));
            EXPECT_TRUE(Messages().empty());
        } else {
            EXPECT_EQ(Patterns(), (std::vector<std::wstring>{L"do programa"}));
            // The line names the player's file by its usual place under %APPDATA%, although
            // DataDir points into the temporary folder here.
            EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"Arquivo ignorado: %APPDATA%\\VRQ\\crashes.tsv tem "
                                                             L"1048577 bytes, acima do limite de 1048576 bytes."}));
        }
    }
}

TEST_F(CrashRulesTest, AShippedFileOverTheCapIsNeitherReadNorCopied) {
    sim::PutFile(Beside(), FileOfSize("do programa\tP\t\n", kCrashRulesFileCap + 1));
    LoadCrashRules();
    EXPECT_TRUE(crashRules.empty());
    // A copy would leave the player with a file that is itself over the cap and would be refused
    // at each later load.
    EXPECT_FALSE(sim::FileExists(Own()));
    EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"Arquivo ignorado: crashes.tsv ao lado do vrq.exe tem 1048577 "
                                                     L"bytes, acima do limite de 1048576 bytes."}));
}

TEST_F(CrashRulesTest, FilesThatCannotBeReadLeaveTheRulesEmptyOrPartial) {
    sim::PutFile(Beside(), "padrao\tDo programa\t\n");
    // Both ways in for the shipped rules are closed: the copy fails, so no player's file appears,
    // and the lock stops the shipped file from being read in place.
    sim::FailCall(sim::Fault::CopyFileIfMissing, 1);
    sim::LockFile(Beside());
    LoadCrashRules();
    EXPECT_TRUE(crashRules.empty());
    EXPECT_FALSE(sim::FileExists(Own()));
}

TEST_F(CrashRulesTest, MatchesComeLongestFirstInTableOrderOtherwise) {
    sim::PutFile(Own(), "oito1234\tOito A\t\nDOZE12345678\tDoze\t\noito5678\tOito B\t\n");
    LoadCrashRules();
    // The order within the text does not count. The 12-character pattern comes first, and the two
    // of 8 characters follow in file order, although "oito5678" stands before "oito1234" in the
    // text.
    const auto matches = MatchCrashRules(L"xx OITO5678 doze12345678 oito1234");
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0]->label, L"Doze");
    EXPECT_EQ(matches[1]->label, L"Oito A");
    EXPECT_EQ(matches[2]->label, L"Oito B");
    // The label is that of the first match, hence of the longest pattern, even when a shorter one
    // occurs earlier in the text.
    EXPECT_EQ(ClassifyCrash(L"oito1234 e DOZE12345678"), L"Doze");
}

TEST_F(CrashRulesTest, ClassifyCrashTakesTheFirstStepThatApplies) {
    // The loaded rule ranks between the built-in steps: it yields to the marks of a GTA V crash
    // report but wins over a Windows library name, as two of the cases below show.
    sim::PutFile(Own(), "minha falha\tFalha do jogador\t\n");
    LoadCrashRules();
    struct Case {
        const wchar_t* text;
        const wchar_t* label;
    };
    // Several texts carry the clues of two steps, and the label tells which step is tried first.
    // "txAdmin: ntdll.dll", for example, is a server disconnection and not a library crash. Moving
    // a step in ClassifyCrash can therefore change a label even when no phrase changes.
    const Case cases[] = {
        {L"Legacy crash hash: ABC minha falha", L"Crash GTA V (relatorio de falha)"},
        {L"GTA5_b2699.exe!sub_1234", L"Crash GTA V (relatorio de falha)"},
        {L"gta5_b2699 crash signature: x", L"Crash GTA V (relatorio de falha)"},
        // A report's marks without GTA V's own module are some other program's.
        {L"Crash signature: x", L"Crash / erro fatal"},
        {L"CitizenFX.exe!sub_1234", L"Falha do cliente FiveM"},
        {L"minha falha em ntdll.dll", L"Falha do jogador"},
        {L"Falha na conex\u00E3o", L"Conexao rejeitada / erro inesperado"},
        {L"falha na conexao", L"Conexao rejeitada / erro inesperado"},
        {L"txAdmin: ntdll.dll", L"Desconexao do servidor / txAdmin"},
        {L"gta5_b2699", L"Crash GTA V (assinatura de build)"},
        {L"FiveM_GTAProcess.exe", L"Crash GTA V (assinatura de build)"},
        {L"KERNELBASE.dll", L"Crash em biblioteca do Windows"},
        {L"CitizenFX", L"Falha do cliente FiveM"},
        {L"Unhandled exception", L"Excecao nao tratada"},
        {L"FiveM has stopped working", L"Crash / erro fatal"},
        {L"Connection lost", L"Conexao perdida"},
        {L"tudo certo", L""},
        // Every other built-in phrase on its own.
        {L"gta5_b2699 caused FiveM to stop working", L"Crash GTA V (relatorio de falha)"},
        {L"Connection rejected by server", L"Conexao rejeitada / erro inesperado"},
        {L"Ocorreu um erro inesperado", L"Conexao rejeitada / erro inesperado"},
        {L"Disconnected by server", L"Desconexao do servidor / txAdmin"},
        {L"ntdll.dll", L"Crash em biblioteca do Windows"},
        {L"Five M has stopped", L"Falha do cliente FiveM"},
        {L"Exception", L"Excecao nao tratada"},
        {L"Unhandled", L"Excecao nao tratada"},
        {L"Fatal error", L"Crash / erro fatal"},
        {L"Crash", L"Crash / erro fatal"},
        {L"Connection timed out", L"Conexao perdida"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyCrash(c.text), c.label) << ToUtf8(c.text);
}

// Whatever a pattern holds (white space, control characters, bytes above 127),
// it is searched as it is, only A to Z lowered in the text; nested and
// overlapping patterns are all found, longest first.
TEST_F(CrashRulesTest, EveryPatternIsSearchedAsWrittenWithOnlyAToZLowered) {
    // The length is given because the last pattern holds a NUL, at which a plain C string would
    // end. The first eight rows take 93 bytes and the last 12, which makes 105; a change to any
    // row has to change this number too.
    sim::PutFile(Own(), std::string("duplo  espaco\tR\t\n"
                                    " inicio\tR\t\n"
                                    "fim \tR\t\n"
                                    "\xE9rro grave\tR\t\n"
                                    "cr\rdentro\tR\t\n"
                                    "erro\tR\t\n"
                                    "erro fatal\tR\t\n"
                                    "aaab\tR\t\n"
                                    "nul\0byte\tR\t\n",
                                    105));
    LoadCrashRules();
    ASSERT_EQ(crashRules.size(), 9u);
    struct Case {
        // A std::wstring and not a pointer, since one of the texts contains a NUL.
        std::wstring text;
        std::vector<std::wstring> patterns;
    };
    // In "aaaab" the match begins at the second character: after three matching letters the search
    // must fall back by one and not start over behind them. "ERRO FATAL" must give both the long
    // pattern and the one nested at its start.
    const Case cases[] = {
        {L"DUPLO  ESPACO", {L"duplo  espaco"}},
        {L"duplo espaco", {}},
        {L"duplo\u00A0 espaco", {}},
        {L"um inicio", {L" inicio"}},
        {L"inicio", {}},
        {L"o fim ", {L"fim "}},
        {L"o fim", {}},
        {L"\u00E9RRO GRAVE", {L"\u00E9rro grave"}},  // no "erro" in it: \u00E9 is not e
        {L"\u00C9rro grave", {}},                    // only A to Z fold
        {L"CR\rDENTRO", {L"cr\rdentro"}},
        {L"cr\r\ndentro", {}},
        {L"ERRO FATAL", {L"erro fatal", L"erro"}},
        {L"aaaab", {L"aaab"}},
        {std::wstring(L"NUL\0BYTE", 8), {std::wstring(L"nul\0byte", 8)}},
        {L"nul byte", {}},
        {L"erro \u0165rro grave", {L"erro"}},  // a character above 255 is none of the bytes
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> found;
        for (const CrashRule* rule : MatchCrashRules(c.text))
            found.push_back(rule->pattern);
        EXPECT_EQ(found, c.patterns) << ToUtf8(c.text);
        // The reference must return the same rules in the same order, not merely the same number.
        EXPECT_EQ(MatchCrashRules(c.text), reference::MatchCrashRules(c.text)) << ToUtf8(c.text);
    }
}

// A full table of random patterns over a few letters, so that they nest and
// overlap, against the search rule by rule on random texts; and again after
// the table is emptied and filled anew.
TEST_F(CrashRulesTest, MatchesAreThoseOfTheSearchRuleByRule) {
    // A fixed seed, with plain remainders in place of a standard distribution, gives the same
    // sequence with each standard library, so a failure can be repeated.
    std::mt19937 random(300);
    // A and B fold to lower case while the accented pair does not, so both kinds of letter appear
    // in patterns and texts.
    const std::wstring letters = L"abAB \u00E9\u00C9";
    const auto randomText = [&](std::size_t length) {
        std::wstring text;
        for (std::size_t i = 0; i < length; ++i)
            text += letters[random() % letters.size()];
        return text;
    };
    for (int table = 0; table < 2; ++table) {
        crashRules.clear();
        std::string file;
        // Each tenth pattern is 4 to 150 characters long and the others 4 to 9, so none breaks the
        // length limits. The 400 rows leave room for random repeats, which are dropped, and still
        // fill the table to its 300 rows.
        for (int i = 0; i < 400; ++i)
            file += ToLatin1(randomText(4 + random() % (i % 10 == 0 ? 147 : 6))) + "\tR" + std::to_string(i) + "\t\n";
        AddCrashRules(file);
        ASSERT_EQ(crashRules.size(), 300u);
        for (int round = 0; round < 300; ++round) {
            // Lengths run from 0 to 199, so the empty text is possible and so are texts shorter
            // than many patterns.
            const std::wstring text = randomText(random() % 200);
            ASSERT_EQ(MatchCrashRules(text), reference::MatchCrashRules(text)) << ToUtf8(text);
        }
    }
    // A search that held on to anything from the previous table would still find matches here.
    crashRules.clear();
    EXPECT_TRUE(MatchCrashRules(L"abab").empty());
}
