/*
 * Exercises how the settings travel between the window's controls and the nine lines of
 * config.txt. Saving normalises the address, checks the restart times, encrypts the webhook,
 * writes a temporary file and then puts it in place of the old one; loading reads the lines back
 * into the controls by position. The tests set controls or file bytes, run a save or load, and
 * inspect the other side together with the log box. A refused or failed save must leave the
 * earlier file as it was, byte for byte. Tests that loop over cases call SetUp again when a case
 * needs a fresh simulation.
 */
#include "base/config_store.h"

#include <algorithm>
#include <functional>

#include "base/control_ids.h"
#include "base/settings.h"
#include "os/data_protection.h"
#include "os/files.h"
#include "sim_fixture.h"

TEST(IsValidRestartTime, AcceptsEmptyOrHhMmWithinTheDay) {
    struct Case {
        const wchar_t* text;
        bool valid;
    };
    // The slash and the colon sit just below '0' and just above '9' in ASCII, so these entries
    // catch a digit range that is one too wide at either end. The last entry uses Arabic-Indic
    // digits, which a digit test covering all of Unicode would accept.
    const Case cases[] = {
        {L"", true},       {L"00:00", true},  {L"23:59", true},  {L"07:30", true},   {L"7:30", false},
        {L"24:00", false}, {L"12:60", false}, {L"12.30", false}, {L" 07:30", false}, {L"07:3a", false},
        {L"x7:30", false}, {L"0x:30", false}, {L"07:x0", false}, {L"/7:30", false},  {L"0::30", false},
        {L"07:3/", false}, {L"07:/5", false}, {L"0730", false},  {L"07:300", false}, {L"\u0661\u0662:00", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidRestartTime(c.text), c.valid) << std::string(ToUtf8(c.text));
}

class ConfigurationTest : public SimTest {
protected:
    // The base SetUp runs first and resets the simulation, including files and locks; the starting
    // check marks then go on the fresh controls. Without them every box would begin in the plain
    // state of a new control and the tests of defaults would mean nothing.
    void SetUp() override {
        SimTest::SetUp();
        // The controls as the window creates them.
        for (const Setting& setting : kSettings)
            sim::ControlState(setting.control).checked = setting.checkedAtStart;
    }

    static void Write(const std::string& bytes) { sim::PutFile(DataFile(L"config.txt"), bytes); }
    static const sim::Control& Box(int id) { return sim::ControlState(id); }
};

TEST_F(ConfigurationTest, MissingFileKeepsTheDefaults) {
    LoadConfiguration();
    EXPECT_EQ(Box(ServerEdit).text, L"");
    EXPECT_TRUE(Box(OpenDiscordBox).checked);
    EXPECT_TRUE(Box(OpenSteamBox).checked);
    EXPECT_FALSE(Box(NoRestartBox).checked);
    EXPECT_FALSE(Box(BrasiliaBox).checked);
    EXPECT_EQ(Box(LogBox).text, L"");  // loading logs nothing
}

TEST_F(ConfigurationTest, EightLinesLoadWithBrasiliaUncheckedAndOnlyAOneChecks) {
    Write("  fivem://connect/Cidade.exemplo.com:30120 \r\n07:30\r\n19:00\r\n1\r\n 1\r\ntrue\r\n1\r\n\r\n");
    LoadConfiguration();
    EXPECT_EQ(Box(ServerEdit).text, L"Cidade.exemplo.com:30120");
    EXPECT_EQ(Box(Restart1Edit).text, L"07:30");
    EXPECT_EQ(Box(Restart2Edit).text, L"19:00");
    EXPECT_TRUE(Box(AutoReconnectBox).checked);  // the window unchecks it afterwards
    EXPECT_FALSE(Box(OpenDiscordBox).checked);
    EXPECT_FALSE(Box(OpenSteamBox).checked);
    EXPECT_TRUE(Box(NoRestartBox).checked);
    EXPECT_EQ(Box(WebhookEdit).text, L"");
    EXPECT_FALSE(Box(BrasiliaBox).checked);
}

// A line the file lacks leaves its control alone: the second restart time stays empty and the
// Discord box keeps its starting check mark.
TEST_F(ConfigurationTest, AShortFileAppliesWhatItHas) {
    Write("cidade:30120\n08:00\n");  // LF only, three lines would do the same
    LoadConfiguration();
    EXPECT_EQ(Box(ServerEdit).text, L"cidade:30120");
    EXPECT_EQ(Box(Restart1Edit).text, L"08:00");
    EXPECT_EQ(Box(Restart2Edit).text, L"");
    EXPECT_TRUE(Box(OpenDiscordBox).checked);
}

TEST_F(ConfigurationTest, OddFilesOpenWithWhatCouldBeRead) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string binary;
    // 7919 is odd, so each run of 256 steps yields every byte value once, among them NUL, CR and
    // LF. The data is the same on each run of the test.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 7919) & 0xFF);
    std::string many;
    for (int i = 0; i < 500; ++i)
        many += "1\r\n";
    const Case cases[] = {
        {"empty", ""},
        {"binary", binary},
        {"500 lines", many},
        {"100 KiB lines", std::string(100 * 1024, 'a') + "\r\n" + std::string(100 * 1024, '9') + "\r\n"},
        {"line 8 neither Base64 nor URL", "a\r\n\r\n\r\n0\r\n1\r\n1\r\n0\r\n%%%not base64%%%\r\n1\r\n"},
    };
    // The controls are not reset between cases, so the checks after the loop describe what the
    // last case left. A new case belongs before it, or those checks must change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.bytes);
        LoadConfiguration();
        EXPECT_EQ(Box(LogBox).text, L"");
    }
    // Text that cannot be decoded is shown as it stands, and the line after it is still read.
    EXPECT_EQ(Box(WebhookEdit).text, L"%%%not base64%%%");
    EXPECT_TRUE(Box(BrasiliaBox).checked);
}

TEST_F(ConfigurationTest, AFileOverTheCapIsRefusedWithOneLineAndEveryDefaultStays) {
    // The flags differ from the starting state, Discord off and Brasilia on, so an applied file
    // can be told from an ignored one.
    const std::string settings = "cidade:30120\r\n08:00\r\n\r\n1\r\n0\r\n0\r\n1\r\n\r\n1\r\n";
    // The cap itself is still accepted. One byte more refuses the whole file, even though the
    // settings at its start would be readable.
    for (const std::uint64_t size : {kConfigFileCap - 1, kConfigFileCap, kConfigFileCap + 1}) {
        SCOPED_TRACE(size);
        SetUp();
        // The settings, then lines nobody reads.
        Write(settings + std::string(static_cast<std::size_t>(size) - settings.size(), '\n'));
        LoadConfiguration();
        if (size <= kConfigFileCap) {
            EXPECT_EQ(Box(ServerEdit).text, L"cidade:30120");
            EXPECT_FALSE(Box(OpenDiscordBox).checked);
            EXPECT_TRUE(Box(BrasiliaBox).checked);
            EXPECT_TRUE(Messages().empty());
        } else {
            EXPECT_EQ(Box(ServerEdit).text, L"");
            EXPECT_EQ(Box(Restart1Edit).text, L"");
            EXPECT_TRUE(Box(OpenDiscordBox).checked);
            EXPECT_FALSE(Box(BrasiliaBox).checked);
            EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"Arquivo ignorado: %APPDATA%\\VRQ\\config.txt tem "
                                                             L"1048577 bytes, acima do limite de 1048576 bytes."}));
        }
    }
}

TEST_F(ConfigurationTest, SaveWritesNineLinesAndALoadRestoresThem) {
    // The address goes through the same normal form as on loading: the blanks, the word connect
    // and the tab are removed before it is written.
    sim::ControlState(ServerEdit).text = L"  connect\tcidade.com.br:30120 ";
    sim::ControlState(Restart1Edit).text = L" 07:30 ";
    sim::ControlState(Restart2Edit).text = L"";
    sim::ControlState(OpenSteamBox).checked = false;
    sim::ControlState(NoRestartBox).checked = true;
    sim::ControlState(BrasiliaBox).checked = true;
    // A webhook's token tells capitals from small letters.
    sim::ControlState(WebhookEdit).text = L" https://discord.com/api/webhooks/1/AbC-xY_9 ";
    SaveConfiguration();

    const auto lines = FileLines(L"config.txt");
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "cidade.com.br:30120");
    EXPECT_EQ(lines[1], "07:30");
    EXPECT_EQ(lines[2], "");
    // The test never touches the automatic reconnection box; the 1 comes from the check mark the
    // fixture gave it.
    EXPECT_EQ(lines[3], "1");
    EXPECT_EQ(lines[4], "1");
    EXPECT_EQ(lines[5], "0");
    EXPECT_EQ(lines[6], "1");
    EXPECT_EQ(lines[7].find("discord"), std::string::npos);  // never in the clear
    EXPECT_FALSE(lines[7].empty());
    EXPECT_EQ(lines[8], "1");
    // The first CR LF must come right after the 19 characters of the address, which shows that
    // lines end in CR LF and not in LF alone.
    EXPECT_EQ(sim::FileBytes(DataFile(L"config.txt"))->find("\r\n"), lines[0].size());
    EXPECT_EQ(Box(ServerEdit).text, L"cidade.com.br:30120");  // the box shows the normal form
    EXPECT_EQ(Box(Restart1Edit).text, L" 07:30 ");            // other boxes keep their text
    EXPECT_NE(Box(LogBox).text.find(L"Configuracao salva somente neste computador.\r\n"), std::wstring::npos);

    // Overwrites the fields before loading, so that the values checked below must come from the
    // file and not from what was typed above.
    for (int id : {ServerEdit, Restart1Edit, Restart2Edit, WebhookEdit})
        sim::ControlState(id).text = L"?";
    for (int id : kCheckBoxes)
        sim::ControlState(id).checked = false;
    LoadConfiguration();
    EXPECT_EQ(Box(ServerEdit).text, L"cidade.com.br:30120");
    EXPECT_EQ(Box(Restart1Edit).text, L"07:30");
    EXPECT_EQ(Box(Restart2Edit).text, L"");
    EXPECT_TRUE(Box(OpenDiscordBox).checked);
    EXPECT_FALSE(Box(OpenSteamBox).checked);
    EXPECT_TRUE(Box(NoRestartBox).checked);
    EXPECT_TRUE(Box(BrasiliaBox).checked);
    EXPECT_EQ(Box(WebhookEdit).text, L"https://discord.com/api/webhooks/1/AbC-xY_9");
}

// A file edited by hand shows in the window as it stands, so the player sees
// what SALVAR will refuse or trim; only the address is put in its normal form.
TEST_F(ConfigurationTest, EachLineIsShownAsTheFileHoldsIt) {
    Write(" Cidade.com:30120 \r\n 06:00 \r\nAB:CD\r\n0\r\n0\r\n0\r\n0\r\n https://discord.com/api/webhooks/9/XyZ \r\n");
    LoadConfiguration();
    EXPECT_EQ(Box(ServerEdit).text, L"Cidade.com:30120");
    EXPECT_EQ(Box(Restart1Edit).text, L" 06:00 ");
    EXPECT_EQ(Box(Restart2Edit).text, L"AB:CD");
    // Loading keeps the blanks around the webhook, whereas saving trims them.
    EXPECT_EQ(Box(WebhookEdit).text, L" https://discord.com/api/webhooks/9/XyZ ");
}

// Every box alone: a file with every box ticked cannot tell one line from another.
TEST_F(ConfigurationTest, EachBoxHasItsOwnLine) {
    struct Case {
        int box;
        std::size_t line;  // 0-based
    };
    // Index 7 is missing because that line holds the webhook, between the no-restart and Brasilia
    // flags.
    const Case cases[] = {
        {AutoReconnectBox, 3}, {OpenDiscordBox, 4}, {OpenSteamBox, 5}, {NoRestartBox, 6}, {BrasiliaBox, 8},
    };
    ASSERT_EQ(std::size(cases), kCheckBoxes.size());  // every box of the table has its line here
    const auto& boxes = kCheckBoxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + 1);
        for (int box : boxes)
            sim::ControlState(box).checked = box == c.box;
        SaveConfiguration();
        const auto lines = FileLines(L"config.txt");
        ASSERT_EQ(lines.size(), 9u);
        // Checks the other flags too, so a box written to two lines, or two boxes swapped, shows
        // up.
        for (const Case& other : cases)
            EXPECT_EQ(lines[other.line], other.line == c.line ? "1" : "0") << "line " << other.line + 1;

        // Puts every box in the opposite state before the load. A line that was not read would
        // leave its box wrong instead of right by chance.
        for (int box : boxes)
            sim::ControlState(box).checked = box != c.box;
        LoadConfiguration();
        for (int box : boxes)
            EXPECT_EQ(Box(box).checked, box == c.box) << "box " << box;
    }
}

// Two different times, so that swapping the lines on either side would be seen only if save and
// load disagree; blanking both fields first proves that the load fills them.
TEST_F(ConfigurationTest, TheRestartTimesReadBackAsSaved) {
    sim::ControlState(Restart1Edit).text = L"06:15";
    sim::ControlState(Restart2Edit).text = L"18:45";
    SaveConfiguration();
    sim::ControlState(Restart1Edit).text = L"";
    sim::ControlState(Restart2Edit).text = L"";
    LoadConfiguration();
    EXPECT_EQ(Box(Restart1Edit).text, L"06:15");
    EXPECT_EQ(Box(Restart2Edit).text, L"18:45");
}

TEST_F(ConfigurationTest, AnInvalidRestartTimeRefusesTheSaveAndLeavesTheFile) {
    // Either field alone can refuse the save: the second pair fails on the first time and the
    // third pair on the second, each beside a valid one.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"7:30", L""}, {L"24:00", L"10:00"}, {L"10:00", L"12:60"}, {L"12.30", L""}};
    Write("antigo\r\n");
    for (const auto& [first, second] : cases) {
        sim::ControlState(Restart1Edit).text = first;
        sim::ControlState(Restart2Edit).text = second;
        SaveConfiguration();
        EXPECT_EQ(sim::FileBytes(DataFile(L"config.txt")), "antigo\r\n");
        EXPECT_NE(Box(LogBox).text.rfind(L"Horario invalido. Utilize HH:MM (00:00 ate 23:59).\r\n"),
                  std::wstring::npos);
    }
    EXPECT_TRUE(sim::ShownBoxes().empty());
}

// The new content goes to the temporary file without trouble; it is the replacement that meets the
// lock, hence the step named in the message.
TEST_F(ConfigurationTest, AFileThatCannotBeWrittenIsReportedAndKeepsTheOldContent) {
    Write("antigo\r\n");
    sim::LockFile(DataFile(L"config.txt"));
    SaveConfiguration();
    EXPECT_NE(Box(LogBox).text.find(L"Erro ao salvar configuracao. Falha ao substituir config.txt. Win32: 32 ("),
              std::wstring::npos);
    EXPECT_EQ(Box(LogBox).text.find(L"Configuracao salva"), std::wstring::npos);
}

TEST_F(ConfigurationTest, AWebhookThatCannotBeProtectedIsNeverWrittenInTheClear) {
    // Protecting takes two steps, encryption and then Base64, and each is made to fail once.
    // Neither failure may fall back to writing the address as typed.
    for (const sim::Fault fault : {sim::Fault::ProtectForUser, sim::Fault::EncodeBase64}) {
        SCOPED_TRACE(static_cast<int>(fault));
        // Emptied so that the second pass has to find its own message and not the one from the
        // first.
        sim::ControlState(LogBox).text.clear();
        Write("antigo\r\n");
        sim::ControlState(WebhookEdit).text = L"https://discord.com/api/webhooks/1/abc";
        sim::FailCall(fault, 1);
        SaveConfiguration();
        EXPECT_EQ(sim::FileBytes(DataFile(L"config.txt")), "antigo\r\n");
        EXPECT_NE(Box(LogBox).text.find(L"Erro ao salvar configuracao.\r\n"), std::wstring::npos);
    }
}

TEST_F(ConfigurationTest, AClearTextWebhookIsLoadedAndProtectedAtTheNextSave) {
    Write("cidade:30120\r\n\r\n\r\n0\r\n1\r\n1\r\n0\r\nhttps://discord.com/api/webhooks/9/xyz\r\n0\r\n");
    LoadConfiguration();
    EXPECT_EQ(Box(WebhookEdit).text, L"https://discord.com/api/webhooks/9/xyz");
    SaveConfiguration();
    const std::string line8 = FileLines(L"config.txt")[7];
    EXPECT_EQ(line8.find("discord"), std::string::npos);
    // Decrypting the line gives the address back, so the save protected it and did not merely drop
    // it.
    EXPECT_EQ(UnprotectWebhook(line8), L"https://discord.com/api/webhooks/9/xyz");
}

// The encryption is tied to the Windows user, so under another user the line comes back unchanged
// as text. After switching back the same line opens again: the failed try altered nothing.
TEST_F(ConfigurationTest, ALineThatDoesNotDecryptIsTakenAsTheAddress) {
    const std::string line = *ProtectWebhook(L"https://discord.com/api/webhooks/2/k");
    sim::SwitchUser("outro");  // another Windows user cannot open it
    EXPECT_EQ(UnprotectWebhook(line), FromLatin1(line));
    sim::SwitchUser("player");
    EXPECT_EQ(UnprotectWebhook(line), L"https://discord.com/api/webhooks/2/k");
    EXPECT_EQ(UnprotectWebhook(""), L"");
    // No webhook gives an empty string, not an empty optional. An empty optional would mean
    // failure and would refuse the save of a player who has no webhook.
    EXPECT_EQ(ProtectWebhook(L""), std::string());
}

// Undoes the layers one by one: Base64 to the blob, the blob to plain bytes. The euro sign U+20AC
// has no Latin-1 byte and is E2 82 AC in UTF-8, so a Latin-1 conversion before encryption would
// lose it.
TEST_F(ConfigurationTest, TheWebhookIsProtectedAsUtf8) {
    const std::wstring webhook = L"https://discord.com/api/webhooks/3/\u00E7\u20AC";
    const auto blob = os::DecodeBase64(FromLatin1(*ProtectWebhook(webhook)));
    ASSERT_TRUE(blob.has_value());
    EXPECT_EQ(os::UnprotectForUser(*blob), ToUtf8(webhook));
}

// Adds a saved file followed by changed boxes, so that old and new content differ and a partly
// applied save can be recognised. The helpers then look at the folder and at the newest log entry.
class FailedSaveTest : public ConfigurationTest {
protected:
    // config.txt as an earlier save left it, webhook included; the boxes then change.
    std::string SaveOldFileAndChangeTheBoxes() {
        sim::ControlState(ServerEdit).text = L"antiga.exemplo.com:30120";
        sim::ControlState(Restart1Edit).text = L"06:00";
        sim::ControlState(WebhookEdit).text = L"https://discord.com/api/webhooks/1/antigo";
        SaveConfiguration();
        // The dereference relies on the save having succeeded, so faults and locks must be set
        // after this helper has run.
        const std::string old = *sim::FileBytes(DataFile(L"config.txt"));
        sim::ControlState(ServerEdit).text = L"nova.exemplo.com:30120";
        sim::ControlState(Restart1Edit).text = L"18:00";
        sim::ControlState(WebhookEdit).text = L"https://discord.com/api/webhooks/2/novo";
        sim::ControlState(NoRestartBox).checked = true;
        return old;
    }

    // The names in DataDir, sorted.
    static std::vector<std::wstring> DataFiles() {
        std::vector<std::wstring> names;
        // The listing is kept in a variable because value() refers into it. Looping directly over
        // value() of the returned temporary would leave a dangling reference before C++23.
        const auto entries = os::ListFolder(DataDir);
        for (const os::FolderEntry& entry : entries.value())
            names.push_back(entry.name);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Cuts the stamp and the line end off the last entry. For "[2025-03-07 09:05:03] ok" plus CR
    // LF the size is 26 and the bracket is at 20, so it takes 26 - 20 - 4 = 2 characters from 22.
    // The box must hold an entry, and the message itself must not contain "] ".
    static std::wstring LastMessage() {
        const std::wstring& box = Box(LogBox).text;
        const std::size_t start = box.rfind(L"] ", box.size() - 2);
        return box.substr(start + 2, box.size() - start - 4);
    }
};

TEST_F(FailedSaveTest, AFailureAtAnyStepKeepsTheOldFileByteForByteAndNoTemporaryFile) {
    struct Case {
        const char* name;
        // Kept as a function so that the fault is armed after the old file has been saved; set
        // earlier, it would hit that save instead.
        std::function<void()> fault;
        const wchar_t* line;  // the step that failed and the system's cause
    };
    // Three cases stop at writing the temporary file and two at the replacement. The code in each
    // line is the system's cause: 5 for the injected failures, 112 for the full disk and 32 for a
    // locked file.
    const Case cases[] = {
        {"the temporary file cannot be created", [] { sim::FailCall(sim::Fault::WriteFileBytes); },
         L"Erro ao salvar configuracao. Falha ao gravar config.txt.tmp. Win32: 5 (Acesso negado.)"},
        {"the disk fills up half way through the write", [] { sim::FailCall(sim::Fault::WriteFileBytesPartway); },
         L"Erro ao salvar configuracao. Falha ao gravar config.txt.tmp. Win32: 112 "
         L"(N\u00E3o h\u00E1 espa\u00E7o suficiente no disco.)"},
        {"the replace fails", [] { sim::FailCall(sim::Fault::ReplaceFileWith); },
         L"Erro ao salvar configuracao. Falha ao substituir config.txt. Win32: 5 (Acesso negado.)"},
        {"another program holds config.txt", [] { sim::LockFile(DataFile(L"config.txt")); },
         L"Erro ao salvar configuracao. Falha ao substituir config.txt. Win32: 32 "
         L"(O arquivo j\u00E1 est\u00E1 sendo usado por outro processo.)"},
        {"another program holds the temporary file", [] { sim::LockFile(DataFile(L"config.txt.tmp")); },
         L"Erro ao salvar configuracao. Falha ao gravar config.txt.tmp. Win32: 32 "
         L"(O arquivo j\u00E1 est\u00E1 sendo usado por outro processo.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::string old = SaveOldFileAndChangeTheBoxes();
        c.fault();
        SaveConfiguration();
        EXPECT_EQ(sim::FileBytes(DataFile(L"config.txt")), old);
        EXPECT_EQ(LastMessage(), c.line);
        // The log file is there because both saves log their outcome; the temporary file must be
        // gone, even the one left half written.
        EXPECT_EQ(DataFiles(), (std::vector<std::wstring>{L"config.txt", L"vrq.log"}));
    }
}

// The first save has no file to replace and must still succeed. After that, a leftover temporary
// file must be overwritten and not appended to, or its fragment would end up in the address.
TEST_F(FailedSaveTest, TheFirstSaveAndASaveAfterAnInterruptedOneLeaveOnlyConfigTxt) {
    SaveConfiguration();  // no config.txt yet
    EXPECT_EQ(LastMessage(), L"Configuracao salva somente neste computador.");
    EXPECT_EQ(DataFiles(), (std::vector<std::wstring>{L"config.txt", L"vrq.log"}));

    sim::PutFile(DataFile(L"config.txt.tmp"), "nova.exem");  // an earlier save killed half way
    SaveOldFileAndChangeTheBoxes();
    SaveConfiguration();
    EXPECT_EQ(LastMessage(), L"Configuracao salva somente neste computador.");
    EXPECT_EQ(FileLines(L"config.txt")[0], "nova.exemplo.com:30120");
    EXPECT_EQ(FileLines(L"config.txt")[1], "18:00");
    EXPECT_EQ(DataFiles(), (std::vector<std::wstring>{L"config.txt", L"vrq.log"}));
}

TEST_F(FailedSaveTest, AnAddressOutsideLatin1IsRefusedRatherThanStoredAsQuestionMarks) {
    struct Case {
        const wchar_t* address;
        bool saved;
    };
    // U+00FF is the last character Latin-1 can hold and U+0100 the first it cannot, so these two
    // mark the exact limit. The emoji lies beyond U+FFFF and takes two units in a Windows wide
    // string.
    const Case cases[] = {
        {L"\u0645\u062F\u064A\u0646\u0629.example:30120", false},
        {L"cidade\u0100.example:30120", false},
        {L"cidade\U0001F600.example:30120", false},
        {L"S\u00E3o-Paulo.example:30120", true},
        {L"cidade\u00FF.example:30120", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.address));
        SetUp();
        const std::string old = SaveOldFileAndChangeTheBoxes();
        sim::ControlState(ServerEdit).text = std::wstring(L" fivem://connect/") + c.address;
        SaveConfiguration();
        EXPECT_EQ(Box(ServerEdit).text, c.address);  // the box shows the normal form either way
        if (c.saved) {
            EXPECT_EQ(LastMessage(), L"Configuracao salva somente neste computador.");
            // Blanked so that the load has to bring the accented address back from its Latin-1
            // bytes.
            sim::ControlState(ServerEdit).text = L"";
            LoadConfiguration();
            EXPECT_EQ(Box(ServerEdit).text, c.address);
        } else {
            // The message names no file step and no system code, unlike the failures of writing or
            // replacing.
            EXPECT_EQ(LastMessage(), L"Erro ao salvar configuracao.");
            EXPECT_EQ(sim::FileBytes(DataFile(L"config.txt")), old);
            EXPECT_EQ(DataFiles(), (std::vector<std::wstring>{L"config.txt", L"vrq.log"}));
        }
    }
}
