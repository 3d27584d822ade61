// The real window under Wine: start-up lines, every control, settings across a
// restart, the clear-log confirmation, resizing and a normal close.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <filesystem>
#include <fstream>

#include "app/control_table_win.h"
#include "base/control_ids.h"
#include "base/data_dir.h"
#include "driver_win.h"
#include "temp_folder_win.h"
#include "vrq_version.h"

namespace {

// Every control as the program's table declares it; the window must hold
// them in that order, with those captions, where the layout puts them.
constexpr auto& kExpected = kMainWindowControls;

// The phrase lines of the phrase book shipped beside vrq.exe; every one must load.
std::size_t ShippedPhraseLines() {
    // A missing file leaves the stream failed, so the count is 0. The start-up test therefore
    // expects more than 0 lines before it compares the number.
    std::ifstream in(std::filesystem::path(ParentFolder(VrqExecutable())) / L"frases.tsv", std::ios::binary);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) {
        // Without this, a first line made of the UTF-8 mark and '#' would begin with byte EF and
        // count as a phrase.
        if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        // The blank test comes first, so line[0] is read on a non-empty line. Binary mode keeps
        // the '\r' of CRLF files, hence its place in the blank set. A '#' counts as a comment mark
        // in the first column alone.
        if (line.find_first_not_of(" \t\r") != std::string::npos && line[0] != '#') ++count;
    }
    return count;
}

// A fresh data folder: the shipped phrase book is copied into it and read from there.
std::vector<std::string> StartLines() {
    // The order matters, since the start-up test compares line by line. Zero catalogue rules holds
    // for a data folder without rules of the player's own.
    return {
        "Catalogo: 0 regras carregadas de %APPDATA%\\VRQ\\crashes.tsv.",
        "Frases: " + std::to_string(ShippedPhraseLines()) +
            " frases carregadas de %APPDATA%\\VRQ\\frases.tsv e 0 do frases.tsv ao lado do vrq.exe.",
        "VRQ pronto. Preencha os campos para iniciar.",
        "Versao " VRQ_VERSION_TEXT ": recuperacao opcional e limitada.",
    };
}

// A log line without its 22-character time prefix.
std::string Message(const std::string& line) { return line.size() >= 22 ? line.substr(22) : line; }

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// A client rectangle starts at 0,0, so its right and bottom can be used as width and height.
RECT Client(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    return r;
}

// Where the proportional layout puts a control of the design for this client size.
RECT Scaled(const ControlSpec& c, const RECT& client) {
    // Horizontal values scale from a design 780 wide; vertical ones stay as declared. With a
    // client width of 1170 the scale is 1.5, and an x of 21 gives 31.5, then 32 after adding 0.5
    // and truncating. Position and width are rounded separately, so the right edge is the sum of
    // two rounded numbers.
    const double scale = client.right / 780.0;
    // The log box runs down to 15 pixels above the client's bottom, but never below 112 high. At y
    // 700, a bottom of 900 gives 185, while a bottom of 800 would give 85 and becomes 112.
    const int height = c.id == LogBox ? std::max<int>(client.bottom - c.y - 15, 112) : c.height;
    const int x = static_cast<int>(c.x * scale + 0.5);
    return RECT{x, c.y, x + static_cast<int>(c.width * scale + 0.5), c.y + height};
}

// GoogleTest builds a new fixture for each test, so each begins with its own data folder and no
// log or settings from another.
class MainWindow : public ::testing::Test {
protected:
    std::wstring LogPath() const { return data_.File(L"vrq.log"); }
    std::wstring ConfigPath() const { return data_.File(L"config.txt"); }
    // ASSERT macros return from the function they stand in, which is why this one returns void. A
    // failed start ends this helper, not the calling test.
    void StartVrq() { ASSERT_TRUE(vrq_.Start(data_.Path().c_str())) << "no VRQNativeWindow appeared"; }

    // Declared before vrq_ so that it is destroyed after it: the process object goes first, then
    // the folder its program writes into.
    TempFolder data_;
    VrqProcess vrq_;
};

TEST_F(MainWindow, StartsWithTheFourLinesAndEveryControlAndClosesNormally) {
    StartVrq();
    wchar_t title[128];
    GetWindowTextW(vrq_.Window(), title, 128);
    EXPECT_EQ(std::wstring(title), L"VRQ - Lirrando | \u00C1rea do Cliente");
    EXPECT_EQ(Width(vrq_.WindowRect()), 800);
    EXPECT_EQ(Height(vrq_.WindowRect()), 935);

    const auto lines = ReadLines(LogPath());
    const std::vector<std::string> startLines = StartLines();
    EXPECT_GT(ShippedPhraseLines(), 0u);
    // Fatal on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(lines.size(), startLines.size());
    for (std::size_t i = 0; i < startLines.size(); ++i) {
        EXPECT_EQ(Message(lines[i]), startLines[i]);
        // '[' at 0 and ']' at 20, with the space after it, make up the 22 characters that
        // Message() cuts off.
        EXPECT_EQ(lines[i][0], '[');
        EXPECT_EQ(lines[i][20], ']');
    }
    // The box must hold the same lines as the file, time prefixes included, each ended by CRLF as
    // a multi-line edit control needs. Widening byte by byte is enough because the start-up lines
    // are plain ASCII.
    std::wstring expectedBox;
    for (const auto& line : lines)
        expectedBox += std::wstring(line.begin(), line.end()) + L"\r\n";
    EXPECT_EQ(vrq_.Text(LogBox), expectedBox);

    const auto children = vrq_.Children();
    ASSERT_EQ(children.size(), std::size(kExpected));
    const RECT client = Client(vrq_.Window());
    for (std::size_t i = 0; i < children.size(); ++i) {
        const ControlSpec& e = kExpected[i];
        const ChildInfo& c = children[i];
        SCOPED_TRACE(testing::Message() << "control " << i + 1 << " id " << e.id);
        EXPECT_EQ(c.id, e.id);
        // Window class names ignore case in Windows, so the system may report another spelling
        // than the table's.
        EXPECT_EQ(_wcsicmp(c.className.c_str(), e.className), 0);
        // By now the log box holds the start-up lines, compared above, instead of its declared
        // text.
        if (e.id != LogBox) {
            EXPECT_EQ(c.text, e.text);
        }
        const RECT want = Scaled(e, client);
        EXPECT_EQ(c.rect.left, want.left);
        EXPECT_EQ(c.rect.top, want.top);
        EXPECT_EQ(Width(c.rect), Width(want));
        EXPECT_EQ(Height(c.rect), Height(want));
        EXPECT_TRUE(c.style & WS_VISIBLE);
    }
    EXPECT_TRUE(GetWindowLongW(vrq_.Control(WebhookEdit), GWL_STYLE) & ES_PASSWORD);
    EXPECT_TRUE(GetWindowLongW(vrq_.Control(LogBox), GWL_STYLE) & ES_READONLY);
    // Button types are numbers in the low bits, not separate flags, so the type is masked out and
    // compared whole. A plain & would also accept BS_AUTOCHECKBOX: 3 & 0xB is 3, not zero.
    EXPECT_EQ(GetWindowLongW(vrq_.Control(ClearButton), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_TRUE(vrq_.Checked(OpenDiscordBox));
    EXPECT_TRUE(vrq_.Checked(OpenSteamBox));
    EXPECT_FALSE(vrq_.Checked(AutoReconnectBox));
    EXPECT_FALSE(vrq_.Checked(NoRestartBox));
    EXPECT_FALSE(vrq_.Checked(BrasiliaBox));

    EXPECT_EQ(vrq_.Close(), 0);
    const auto after = ReadLines(LogPath());
    // Closing adds exactly one entry after the start-up lines.
    ASSERT_EQ(after.size(), startLines.size() + 1);
    EXPECT_EQ(Message(after.back()), "VRQ: encerramento normal da janela.");
}

TEST_F(MainWindow, SavedSettingsComeBackAfterARestartExceptAutomaticReconnection) {
    StartVrq();
    const std::wstring webhook = L"https://discord.com/api/webhooks/123/segredo";
    vrq_.SetText(ServerEdit, L"  fivem://connect/Cidade.Exemplo.com:30120 ");
    vrq_.LeaveEdit(ServerEdit);
    EXPECT_EQ(vrq_.Text(ServerEdit), L"Cidade.Exemplo.com:30120");
    vrq_.SetText(Restart1Edit, L" 07:30 ");
    vrq_.SetText(Restart2Edit, L"19:45");
    vrq_.SetText(WebhookEdit, webhook);
    vrq_.Click(OpenDiscordBox);  // checked at creation: now unchecked
    vrq_.Click(NoRestartBox);
    vrq_.Click(BrasiliaBox);
    // Turned on before saving, so that finding it off after the restart proves a reset and not
    // just the default.
    vrq_.Click(AutoReconnectBox);
    vrq_.Click(SaveButton);
    EXPECT_EQ(Message(ReadLines(LogPath()).back()), "Configuracao salva somente neste computador.");

    const auto config = ReadLines(ConfigPath());
    ASSERT_EQ(config.size(), 9u);
    EXPECT_EQ(config[0], "Cidade.Exemplo.com:30120");
    EXPECT_EQ(config[1], "07:30");
    EXPECT_EQ(config[3], "1");
    // The webhook typed above contains "discord", so its absence from a line that is not empty
    // shows that the address is not stored as typed.
    EXPECT_EQ(config[7].find("discord"), std::string::npos);
    EXPECT_FALSE(config[7].empty());
    EXPECT_EQ(vrq_.Close(), 0);

    // A second process on the same folder, started after the first has exited: whatever it shows
    // can have come from the files alone.
    VrqProcess again;
    ASSERT_TRUE(again.Start(data_.Path().c_str()));
    EXPECT_EQ(again.Text(ServerEdit), L"Cidade.Exemplo.com:30120");
    EXPECT_EQ(again.Text(Restart1Edit), L"07:30");
    EXPECT_EQ(again.Text(Restart2Edit), L"19:45");
    EXPECT_EQ(again.Text(WebhookEdit), webhook);
    EXPECT_FALSE(again.Checked(OpenDiscordBox));
    EXPECT_TRUE(again.Checked(OpenSteamBox));
    EXPECT_TRUE(again.Checked(NoRestartBox));
    EXPECT_TRUE(again.Checked(BrasiliaBox));
    EXPECT_FALSE(again.Checked(AutoReconnectBox));  // saved as 1, off again in every run
    EXPECT_EQ(again.Close(), 0);
}

TEST_F(MainWindow, AnInvalidRestartTimeIsRefusedWithoutTouchingTheFile) {
    StartVrq();
    // 24:00 is the first value past the accepted range, which ends at 23:59.
    vrq_.SetText(Restart2Edit, L"24:00");
    vrq_.Click(SaveButton);
    EXPECT_EQ(Message(ReadLines(LogPath()).back()), "Horario invalido. Utilize HH:MM (00:00 ate 23:59).");
    // The folder began without settings, so a refused save must leave no file at all, not even an
    // empty one.
    EXPECT_EQ(GetFileAttributesW(ConfigPath().c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(vrq_.Close(), 0);
}

TEST_F(MainWindow, ClearingAsksFirstAndYesEmptiesBothSinks) {
    StartVrq();
    // This same thread has to find and answer the box, so it cannot wait for the click's handling
    // to finish.
    vrq_.ClickLater(ClearButton);
    HWND box = vrq_.WaitForBox(L"VRQ - Confirmar limpeza");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(vrq_.BoxText(box),
              L"Apagar os registros exibidos e o arquivo local vrq.log?\n\n"
              L"O monitoramento continuara ativo. Mensagens ja enviadas ao Discord nao serao apagadas.");
    vrq_.Answer(box, IDNO);
    // "No" changes neither sink, and the question itself adds no log entry.
    EXPECT_EQ(ReadLines(LogPath()).size(), StartLines().size());
    EXPECT_FALSE(vrq_.Text(LogBox).empty());

    vrq_.ClickLater(ClearButton);
    box = vrq_.WaitForBox(L"VRQ - Confirmar limpeza");
    ASSERT_NE(box, nullptr);
    vrq_.Answer(box, IDYES);
    EXPECT_EQ(ReadBytes(LogPath()), "");
    EXPECT_EQ(vrq_.Text(LogBox), L"");
    EXPECT_EQ(vrq_.Close(), 0);
    EXPECT_EQ(ReadLines(LogPath()).size(), 1u);  // the closing line is now the first
}

TEST_F(MainWindow, ResizingKeepsTheMinimumScalesWidthsAndGrowsOnlyTheLogBox) {
    StartVrq();
    // 600 x 500 is below both minimums, so the window settles at 800 x 760. SWP_NOMOVE makes the
    // two zeros for the position irrelevant.
    SetWindowPos(vrq_.Window(), nullptr, 0, 0, 600, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    vrq_.Sync();
    EXPECT_EQ(Width(vrq_.WindowRect()), 800);
    EXPECT_EQ(Height(vrq_.WindowRect()), 760);
    RECT client = Client(vrq_.Window());
    // At the minimum window height the log box is down to its floor of 112.
    EXPECT_EQ(Height(vrq_.ClientRectOf(LogBox)), 112);

    SetWindowPos(vrq_.Window(), nullptr, 0, 0, 1200, 1000, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    vrq_.Sync();
    client = Client(vrq_.Window());
    const auto children = vrq_.Children();
    ASSERT_EQ(children.size(), std::size(kExpected));
    for (std::size_t i = 0; i < children.size(); ++i) {
        const ControlSpec& e = kExpected[i];
        SCOPED_TRACE(testing::Message() << "control " << i + 1 << " id " << e.id);
        const RECT want = Scaled(e, client);
        const RECT got = children[i].rect;
        EXPECT_EQ(got.left, want.left);
        // Tops are compared with the table itself: a wider or taller window moves no control down.
        EXPECT_EQ(got.top, e.y);
        EXPECT_EQ(Width(got), Width(want));
        EXPECT_EQ(Height(got), Height(want));
    }
    EXPECT_GT(Height(vrq_.ClientRectOf(LogBox)), 155);
    EXPECT_EQ(vrq_.Close(), 0);
}

TEST_F(MainWindow, ALockedLogFileStillLeavesEveryEntryInTheBoxAndShowsNoError) {
    // Share mode 0 refuses every other open while this handle lives, and CREATE_ALWAYS leaves the
    // file empty. It has to be taken before vrq.exe starts, so that the first entries already meet
    // the lock.
    HANDLE lock =
        CreateFileW(LogPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    StartVrq();
    vrq_.Click(SaveButton);
    const std::wstring box = vrq_.Text(LogBox);
    EXPECT_NE(box.find(L"VRQ pronto. Preencha os campos para iniciar.\r\n"), std::wstring::npos);
    EXPECT_NE(box.find(L"Configuracao salva somente neste computador.\r\n"), std::wstring::npos);
    EXPECT_EQ(vrq_.WaitForBox(L"VRQ", 500), nullptr);
    CloseHandle(lock);
    // Entries made during the lock stay in the box and are not written to the file once it is
    // released.
    EXPECT_EQ(ReadBytes(LogPath()), "");
    vrq_.Click(CollapseButton);  // the file is writable again: the next entry reaches it
    EXPECT_EQ(vrq_.Close(), 0);
    ASSERT_EQ(ReadLines(LogPath()).size(), 1u);
    EXPECT_EQ(Message(ReadLines(LogPath())[0]), "VRQ: encerramento normal da janela.");
}

TEST_F(MainWindow, TheUpdateCheckAnswersThroughTheWindowEvenWithoutNetwork) {
    StartVrq();
    vrq_.Click(UpdateButton);
    EXPECT_EQ(Message(ReadLines(LogPath()).back()), "Consultando versao no GitHub por HTTPS...");
    // No route out here: the worker's answer is one of the error lines, posted back to the window.
    bool answered = false;
    // At most 300 pauses of 100 ms, about 30 seconds, and it stops at the first answer.
    for (int i = 0; i < 300 && !answered; ++i) {
        const std::string last = Message(ReadLines(LogPath()).back());
        // rfind with position 0 tests for a prefix. The last two prefixes let the test pass on a
        // machine that does reach the network.
        answered = last.rfind("Atualizacao: ", 0) == 0 || last.rfind("Consulta concluida", 0) == 0 ||
                   last.rfind("Nova versao", 0) == 0;
        if (!answered) Sleep(100);
    }
    EXPECT_TRUE(answered);
    EXPECT_EQ(vrq_.Close(), 0);
}

// Any program may post the update message; a value VRQ did not hand out names
// no result, so nothing is freed or shown and the window goes on.
TEST_F(MainWindow, AnUpdateMessageFromAnotherProgramIsIgnored) {
    StartVrq();
    const std::vector<std::string> before = ReadLines(LogPath());
    // A tiny number, a repeated byte pattern, all bits set and a real handle: none was issued by
    // VRQ as a result. The second needs a 64-bit LPARAM.
    for (const LPARAM foreign :
         {LPARAM{1}, static_cast<LPARAM>(0x4141414141414141), LPARAM{-1}, reinterpret_cast<LPARAM>(vrq_.Window())})
        PostMessageW(vrq_.Window(), WM_APP + 42, 0, foreign);
    // Posted messages return at once, so the queue must be worked through before the checks mean
    // anything.
    vrq_.Sync();
    // A click that still changes the caption shows that the window survived and handles input.
    vrq_.Click(CollapseButton);
    EXPECT_EQ(vrq_.Text(CollapseButton), L"EXPANDIR");
    EXPECT_EQ(ReadLines(LogPath()), before);
    EXPECT_EQ(vrq_.WaitForBox(L"VRQ - Atualizacao", 0), nullptr);
    EXPECT_EQ(vrq_.Close(), 0);
}

TEST_F(MainWindow, CollapseHidesAndRestoresTheLogBox) {
    StartVrq();
    vrq_.Click(CollapseButton);
    // The caption names the next action, so it reads EXPANDIR while the log box is hidden and
    // RECOLHER while it is shown.
    EXPECT_FALSE(IsWindowVisible(vrq_.Control(LogBox)));
    EXPECT_EQ(vrq_.Text(CollapseButton), L"EXPANDIR");
    vrq_.Click(CollapseButton);
    EXPECT_TRUE(IsWindowVisible(vrq_.Control(LogBox)));
    EXPECT_EQ(vrq_.Text(CollapseButton), L"RECOLHER");
    EXPECT_EQ(vrq_.Close(), 0);
}

TEST_F(MainWindow, WithoutTheVariableTheDataGoesToRoamingAppDataVrq) {
    PWSTR roaming = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming)));
    // Copied into a string before the shell's buffer is freed on the next line.
    const std::wstring log = std::wstring(roaming) + L"\\VRQ\\vrq.log";
    CoTaskMemFree(roaming);
    // This is the account's real folder and may hold entries from earlier runs, so the test
    // measures growth instead of a total.
    const std::size_t before = ReadLines(log).size();
    ASSERT_TRUE(vrq_.Start(L""));  // empty counts as unset
    EXPECT_EQ(ReadLines(log).size(), before + StartLines().size());
    // The fixture's own folder gets nothing, since its path was not passed to this start.
    EXPECT_EQ(ReadLines(LogPath()).size(), 0u);
    EXPECT_EQ(vrq_.Close(), 0);
}

}  // namespace
