// vrq.exe brings its panel server with it: started hidden when nothing serves
// the panel port, never a second one, and gone when vrq.exe is gone.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <string>

#include "driver_win.h"
#include "temp_folder_win.h"

namespace {

constexpr DWORD kStepMs = 30000;

// Socket calls work only between WSAStartup and WSACleanup. Winsock counts these calls for the
// process, so each test can hold an object of its own.
class Winsock {
public:
    Winsock() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~Winsock() { WSACleanup(); }
};

// Port and address are stored in network byte order, hence htons and htonl. Port 0 is valid for
// bind and asks the system to choose one.
sockaddr_in Loopback(u_short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A loopback socket listening on a port the system chose; closed with the object.
class Listener {
public:
    // bind gets port 0, and getsockname then overwrites the address with the port really given.
    // port_ is set only when bind, getsockname and listen have all succeeded, so 0 tells the
    // caller that there is no listener.
    Listener() {
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = Loopback(0);
        int length = sizeof address;
        if (bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0 && listen(socket_, 8) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~Listener() { Close(); }
    // May be called more than once: the member is reset, so the destructor does not close a handle
    // value that the system may have given to another socket by then.
    void Close() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }
    u_short Port() const { return port_; }

private:
    SOCKET socket_ = INVALID_SOCKET;
    u_short port_ = 0;
};

// The whole answer to a request for the panel page, read until the server
// closes the connection; empty when nothing answers.
std::string PanelAnswer(u_short port, const std::string& method) {
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = Loopback(port);
    // Stays empty when the connection is refused, and also when it is accepted but no byte comes
    // before the limit.
    std::string answer;
    // A listening socket can outlive its killed process for a moment under
    // Wine: it accepts and never answers, which is no page being served.
    const DWORD receiveLimitMs = 2000;
    // The limit applies to each recv, not to the whole answer. When it runs out, recv returns a
    // negative value, which ends the loop below.
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&receiveLimitMs), sizeof receiveLimitMs);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // Connection: close asks the server to end the connection after its answer. The loop below
        // relies on that, since it does not read Content-Length to find the end.
        const std::string request = method + " /painel/cliente HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                    "\r\nConnection: close\r\n\r\n";
        send(s, request.data(), static_cast<int>(request.size()), 0);
        char buffer[4096];
        int got;
        // 0 means that the server closed the connection and a negative value means an error or the
        // time limit; both end the loop and keep what has arrived so far.
        while ((got = recv(s, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, static_cast<std::size_t>(got));
    }
    closesocket(s);
    return answer;
}

// Without a line break find gives npos and substr returns the whole answer, so no answer becomes
// an empty status line rather than an error.
std::string PanelStatusLine(u_short port) {
    const std::string answer = PanelAnswer(port, "GET");
    return answer.substr(0, answer.find("\r\n"));
}

// Waits for the page to appear or to go away, depending on served. Anything but exactly this
// status line counts as not served, including silence and other status codes. A try can itself
// block in recv for 2 seconds, so the wait can run a little past its limit.
bool WaitForStatusLine(u_short port, bool served) {
    const ULONGLONG deadline = GetTickCount64() + kStepMs;
    while ((PanelStatusLine(port) == "HTTP/1.1 200 OK") != served) {
        if (GetTickCount64() >= deadline) return false;
        Sleep(100);
    }
    return true;
}

// Counts over the whole system, not only over children of this test, and ignores case as Windows
// file names do.
int ProcessesNamed(const wchar_t* name) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    // Process32FirstW fails when the size is not filled in, and the count would then be 0 whatever
    // is running.
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        count += _wcsicmp(entry.szExeFile, name) == 0;
    CloseHandle(snapshot);
    return count;
}

// The cases append the port and a full stop to get the complete message.
const std::string kStartedLine = "Servidor do painel iniciado pelo VRQ: vrq-panel.exe na porta ";

class PanelServer : public ::testing::Test {
protected:
    // vrq.exe in a folder of its own, with vrq-panel.exe beside it when asked,
    // and no WebView2: the panel's warning comes whatever the server does.
    void SetUp() override {
        const std::wstring built = BareVrqExecutable();
        // Cuts at the last backslash, so C:\\out\\vrq.exe gives C:\\out, where the built server is
        // expected too.
        const std::wstring folder = built.substr(0, built.find_last_of(L'\\'));
        ASSERT_TRUE(CopyFileW(built.c_str(), stage_.File(L"vrq.exe").c_str(), FALSE));
        builtServer_ = folder + L"\\vrq-panel.exe";
        // The cases check for exactly one or no server by name across the system, so one left
        // running would spoil their counts.
        ASSERT_EQ(ProcessesNamed(L"vrq-panel.exe"), 0) << "a panel server of an earlier case still runs";
    }
    void PlaceServer() { ASSERT_TRUE(CopyFileW(builtServer_.c_str(), stage_.File(L"vrq-panel.exe").c_str(), FALSE)); }
    // A port that nothing listens on now.
    static u_short FreePort() {
        // The port is read before the probe is destroyed, and its destructor then closes the
        // socket, which leaves the port free for the server.
        Listener probe;
        return probe.Port();
    }
    // A new process receives its environment when it is created, so the variable is needed only
    // around the start. It is removed again whether or not the start succeeded.
    bool Start(u_short port) {
        SetEnvironmentVariableW(L"VRQ_API_PORT", std::to_wstring(port).c_str());
        const bool started = vrq_.Start(data_.Path().c_str(), stage_.File(L"vrq.exe"));
        SetEnvironmentVariableW(L"VRQ_API_PORT", nullptr);
        return started;
    }
    void AnswerWarning(u_short port) {
        HWND box = vrq_.WaitForBox(L"VRQ");
        ASSERT_NE(box, nullptr) << "no warning about the panel";
        EXPECT_EQ(vrq_.BoxText(box),
                  L"N\u00E3o foi poss\u00EDvel abrir o painel. Confira o WebView2 Runtime e se a API desta "
                  L"vers\u00E3o est\u00E1 rodando na porta " +
                      std::to_wstring(port) + L".");
        vrq_.Answer(box, IDOK);
    }
    std::wstring Log() const { return data_.File(L"vrq.log"); }

    // Members are destroyed in reverse order: vrq_ goes before the two folders it uses, and
    // Winsock is shut down last.
    Winsock winsock_;
    TempFolder stage_;
    TempFolder data_;
    std::wstring builtServer_;
    VrqProcess vrq_;
};

TEST_F(PanelServer, StartedWhenNothingServesThePortAndEndedWithANormalClose) {
    PlaceServer();
    const u_short port = FreePort();
    ASSERT_TRUE(Start(port));
    // Waiting for the page first gives the server time to start, so the log, the process count and
    // the server's file are looked at afterwards.
    EXPECT_TRUE(WaitForStatusLine(port, true)) << "the page is not served on port " << port;
    EXPECT_EQ(CountLogMessage(Log(), kStartedLine + std::to_string(port) + "."), 1u);
    EXPECT_EQ(ProcessesNamed(L"vrq-panel.exe"), 1);
    EXPECT_NE(ReadBytes(data_.File(L"vrq-panel.log")).find("servindo http://127.0.0.1:" + std::to_string(port)),
              std::string::npos)
        << "the server's own line goes to its file in the data folder";
    // HEAD gets GET's status line and headers, and nothing after them.
    const std::string get = PanelAnswer(port, "GET");
    const std::string head = PanelAnswer(port, "HEAD");
    // Adding 4 to this position includes the blank line that ends the headers. HEAD must match
    // that part of GET's answer byte for byte, so no header may differ between the two requests.
    const std::size_t headEnd = get.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos) << get;
    EXPECT_GT(get.size(), headEnd + 4) << "the page has a body";
    EXPECT_EQ(head, get.substr(0, headEnd + 4));
    AnswerWarning(port);
    EXPECT_EQ(vrq_.Close(), 0);
    EXPECT_TRUE(WaitForStatusLine(port, false)) << "the server outlived vrq.exe";
}

TEST_F(PanelServer, EndedWhenVrqIsKilled) {
    PlaceServer();
    const u_short port = FreePort();
    ASSERT_TRUE(Start(port));
    ASSERT_TRUE(WaitForStatusLine(port, true));
    // Here the server has to end without the normal close that the case above goes through.
    ASSERT_TRUE(vrq_.Kill());
    EXPECT_TRUE(WaitForStatusLine(port, false)) << "the server outlived a killed vrq.exe";
}

TEST_F(PanelServer, AServerAlreadyOnThePortIsUsedAndNoSecondIsStarted) {
    PlaceServer();
    // This socket listens but is never accepted from or written to: the port is taken, yet no page
    // comes from it.
    Listener other;
    ASSERT_NE(other.Port(), 0);
    ASSERT_TRUE(Start(other.Port()));
    AnswerWarning(other.Port());  // the listener answers no HTTP
    EXPECT_EQ(ProcessesNamed(L"vrq-panel.exe"), 0);
    EXPECT_EQ(CountLogMessage(Log(), kStartedLine + std::to_string(other.Port()) + "."), 0u);
    EXPECT_EQ(vrq_.Close(), 0);
}

TEST_F(PanelServer, WithoutTheServerBesideVrqTheWarningComesAsBefore) {
    // PlaceServer is left out on purpose, so vrq.exe stands alone in its folder.
    const u_short port = FreePort();
    ASSERT_TRUE(Start(port));
    AnswerWarning(port);
    EXPECT_EQ(ProcessesNamed(L"vrq-panel.exe"), 0);
    // Each line is a copy, so it can be turned to lower case in place. Only A to Z are changed,
    // which leaves the bytes of accented UTF-8 letters as they are.
    for (std::string line : ReadLines(Log())) {
        for (char& c : line)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        EXPECT_EQ(line.find("servidor do painel"), std::string::npos) << "nothing was started or tried: " << line;
    }
    EXPECT_EQ(vrq_.Close(), 0);
}

}  // namespace
