// os::PostHttps through the real WinHTTP against the loopback HTTPS server of
// tests/server: the exact request a trusted server receives, and false without the
// request ever reaching an untrusted server, when the answer is withheld past the
// time-out, and on a closed port.
//
// The server's folder comes from VRQ_TEST_SERVER_DIR (CTest's fixture starts the server).
// Its certificate names DNS:localhost: Wine does not match IP addresses in certificates.
#include "os/network.h"

#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include "base/text.h"
#include "test_process_win.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::wstring ServerFolder() { return PathFromEnvironment(L"VRQ_TEST_SERVER_DIR"); }

// No value means that the file could not be opened; an empty file gives an empty string.
std::optional<std::string> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Just enough JSON for the server's records: objects, arrays, strings, and numbers
// kept as written.
struct Json {
    // Holds a string after its escapes are resolved, or a number or bare word as written. No field
    // tells the kinds apart, so an empty string, array and object look the same.
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    // Gives the first member of that name, or null when there is none or the value is no object.
    // The pointer leads into this value and is good only as long as it lives unchanged.
    const Json* Member(std::string_view name) const {
        for (const auto& [key, value] : members)
            if (key == name) return &value;
        return nullptr;
    }
};

// Reads by recursive descent over one shared position. A false from any step abandons the whole
// reading, so steps need not restore the position or clear half-filled output. The text is only
// viewed and must outlive the reader.
class JsonReader {
public:
    explicit JsonReader(std::string_view in) : in_(in) {}

    std::optional<Json> Read() {
        Json value;
        if (!Value(value)) return std::nullopt;
        SkipSpace();
        // Anything but white space after the value makes the text unreadable, so two values run
        // together are refused and not half read.
        if (pos_ != in_.size()) return std::nullopt;
        return value;
    }

private:
    void SkipSpace() {
        while (pos_ < in_.size() && (in_[pos_] == ' ' || in_[pos_] == '\t' || in_[pos_] == '\r' || in_[pos_] == '\n'))
            ++pos_;
    }
    // On a mismatch the white space is already skipped but the character stays, so the caller can
    // try another one at the same place.
    bool Take(char c) {
        SkipSpace();
        if (pos_ >= in_.size() || in_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    // The first character chooses the kind. Empty arrays and objects are dealt with before the
    // loops, so each loop expects a value or member after a comma: in [1,] the closing bracket is
    // met as a value and the reading fails.
    bool Value(Json& out) {
        SkipSpace();
        if (pos_ >= in_.size()) return false;
        if (in_[pos_] == '"') return String(out.text);
        if (Take('[')) {
            if (Take(']')) return true;
            do {
                out.items.emplace_back();
                // The recursion adds to the new element's own lists and not to this one, so the
                // reference to the last element stays valid.
                if (!Value(out.items.back())) return false;
            } while (Take(','));
            return Take(']');
        }
        if (Take('{')) {
            if (Take('}')) return true;
            do {
                std::string name;
                // String expects to stand on the opening quote and skips nothing itself, so the
                // space before a name is passed here.
                SkipSpace();
                if (!String(name) || !Take(':')) return false;
                out.members.emplace_back(std::move(name), Json{});
                if (!Value(out.members.back().second)) return false;
            } while (Take(','));
            return Take('}');
        }
        // Numbers and bare words such as true end up here and are kept unchecked. A character that
        // fits none of them moves the position nowhere, and that is the failure.
        const std::size_t start = pos_;
        while (pos_ < in_.size() && (std::isalnum(static_cast<unsigned char>(in_[pos_])) || in_[pos_] == '-' ||
                                     in_[pos_] == '+' || in_[pos_] == '.'))
            ++pos_;
        out.text = std::string(in_.substr(start, pos_ - start));
        return pos_ > start;
    }
    bool Hex4(unsigned& out) {
        // The position does not pass the end, so the subtraction can't wrap.
        if (in_.size() - pos_ < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = in_[pos_++];
            // Each digit moves the earlier ones up by four bits: for 00e3 the value goes 0, 0, 14
            // and then 14 * 16 + 3 = 227, which is U+00E3.
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= c - '0';
            else if (c >= 'a' && c <= 'f')
                out |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                out |= c - 'A' + 10;
            else
                return false;
        }
        return true;
    }
    // Appends to the output and succeeds only at the closing quote. Text that ends before it, even
    // right after a backslash, is a failure.
    bool String(std::string& out) {
        if (pos_ >= in_.size() || in_[pos_] != '"') return false;
        ++pos_;
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            if (c == '"') return true;
            // Bytes outside escapes are copied as they are, so UTF-8 passes through unchanged.
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= in_.size()) return false;
            const char escaped = in_[pos_++];
            switch (escaped) {
                case '"':
                case '\\':
                case '/': out += escaped; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned unit = 0;
                    if (!Hex4(unit)) return false;
                    std::wstring units(1, static_cast<wchar_t>(unit));
                    // A character above U+FFFF is written as two escapes, for example d83d and
                    // de00 for U+1F600. Half of such a pair is no character, so both units are
                    // collected first and converted together; a high half without a low one after
                    // it fails.
                    if (unit >= 0xD800 && unit < 0xDC00) {
                        unsigned low = 0;
                        if (in_.substr(pos_, 2) != "\\u") return false;
                        pos_ += 2;
                        if (!Hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
                        units += static_cast<wchar_t>(low);
                    }
                    out += ToUtf8(units);
                    break;
                }
                default: return false;
            }
        }
        return false;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
};

// Asks for the size first and then decodes into a buffer of that size.
std::optional<std::string> DecodeBase64(const std::string& text) {
    // An empty body is valid and is answered here, because CryptStringToBinaryA takes a length of
    // 0 to mean text that ends at a zero byte.
    if (text.empty()) return std::string();
    DWORD size = 0;
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr, &size,
                              nullptr, nullptr))
        return std::nullopt;
    std::string bytes(size, '\0');
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                              reinterpret_cast<BYTE*>(bytes.data()), &size, nullptr, nullptr))
        return std::nullopt;
    // The second call sets the size to the bytes it wrote, so the string is cut to exactly those.
    bytes.resize(size);
    return bytes;
}

// Header names are equal whatever their case. The casts are needed because tolower is undefined
// for negative char values.
bool SameHeaderName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// One request as the server recorded it.
struct ReceivedRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    // The decoded bytes, not the Base64 text of the record.
    std::string body;

    // Every value sent under this name, in order: a header sent twice shows up twice.
    std::vector<std::string> Header(std::string_view name) const {
        std::vector<std::string> values;
        for (const auto& [key, value] : headers)
            if (SameHeaderName(key, name)) values.push_back(value);
        return values;
    }
};

// One connection as the server recorded it when it ended.
struct ReceivedConnection {
    std::string name;
    int requests = 0;
};

// Expects an object with method, path, headers and body_base64, the headers being an array of
// [name, value] pairs. A missing member, a pair of another length or a body that can't be decoded
// makes the record unreadable; other members are ignored.
std::optional<ReceivedRequest> ParseRequest(const std::string& text) {
    const auto json = JsonReader(text).Read();
    if (!json) return std::nullopt;
    const Json* method = json->Member("method");
    const Json* path = json->Member("path");
    const Json* headers = json->Member("headers");
    const Json* body = json->Member("body_base64");
    if (!method || !path || !headers || !body) return std::nullopt;
    ReceivedRequest request{method->text, path->text, {}, {}};
    for (const Json& pair : headers->items) {
        if (pair.items.size() != 2) return std::nullopt;
        request.headers.emplace_back(pair.items[0].text, pair.items[1].text);
    }
    const auto bytes = DecodeBase64(body->text);
    if (!bytes) return std::nullopt;
    request.body = *bytes;
    return request;
}

// The records of one kind, in the order the server wrote them; files still being
// written have another extension.
std::vector<std::pair<std::string, std::string>> Records(const std::wstring& folder) {
    std::vector<std::pair<std::string, std::string>> records;
    std::error_code error;
    // A directory is listed in no set order, so the set sorts the paths, and the order of the
    // records is that of their names. A missing folder gives an empty list, as the error goes into
    // the code and is not thrown.
    std::set<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == L".json") names.insert(entry.path());
    for (const auto& name : names)
        if (const auto text = ReadBytes(name)) records.emplace_back(name.filename().string(), *text);
    return records;
}

// Checks before it waits, so a condition that already holds costs no time. The limit is tested
// between checks and can be overrun by one sleep and one check.
template <typename Found>
bool WaitUntil(Found found, DWORD limitMs) {
    const ULONGLONG end = GetTickCount64() + limitMs;
    while (!found()) {
        if (GetTickCount64() >= end) return false;
        Sleep(50);
    }
    return true;
}

// Adds a certificate to the current user's Root store for the lifetime of the object.
// Both the addition and the removal go through the registry provider: a removal through
// the plain system provider leaves the certificate in Wine's registry. Wine writes a
// registry store's changes out only on a commit or on closing, and WinHTTP's certificate
// check reads the registry, so the addition is committed at once.
class TrustedRoot {
public:
    explicit TrustedRoot(const std::string& der) {
        store_ = CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
        if (!store_) return;
        // Replacing an existing copy lets the addition succeed even if an interrupted run left the
        // certificate behind.
        if (CertAddEncodedCertificateToStore(store_, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                             static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, &added_))
            committed_ = CertControlStore(store_, 0, CERT_STORE_CTRL_COMMIT, nullptr) != FALSE;
    }
    ~TrustedRoot() {
        if (added_) CertDeleteCertificateFromStore(added_);  // also frees the context
        if (store_) CertCloseStore(store_, 0);               // writes the removal out
    }
    // A copy would delete the certificate and close the store a second time.
    TrustedRoot(const TrustedRoot&) = delete;
    TrustedRoot& operator=(const TrustedRoot&) = delete;

    // The constructor reports no error, so tests ask here before relying on the certificate. True
    // means added and committed; an addition that failed to commit counts as false, though the
    // destructor still removes it.
    bool Added() const { return committed_; }

private:
    HCERTSTORE store_ = nullptr;
    PCCERT_CONTEXT added_ = nullptr;
    bool committed_ = false;
};

// Opens the store afresh and read-only, so it sees what is in the registry and not what a
// TrustedRoot object holds in memory. A store that can't be opened counts as not holding the
// certificate.
bool RootStoreHolds(const std::string& der, DWORD location) {
    HCERTSTORE store =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, location | CERT_STORE_READONLY_FLAG, L"Root");
    if (!store) return false;
    PCCERT_CONTEXT wanted = CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                                         static_cast<DWORD>(der.size()));
    PCCERT_CONTEXT found = nullptr;
    if (wanted) {
        found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, wanted, nullptr);
        CertFreeCertificateContext(wanted);
    }
    if (found) CertFreeCertificateContext(found);
    CertCloseStore(store, 0);
    // The context is already freed here; the pointer is only compared with null.
    return found != nullptr;
}

// Both places are searched, because a certificate in the machine's Root store is trusted for the
// user as well.
bool AnyRootStoreHolds(const std::string& der) {
    return RootStoreHolds(der, CERT_SYSTEM_STORE_CURRENT_USER) || RootStoreHolds(der, CERT_SYSTEM_STORE_LOCAL_MACHINE);
}

// Lets a request held by the server go, whichever way the case ends.
class ReleaseOnExit {
public:
    explicit ReleaseOnExit(std::wstring file) : file_(std::move(file)) {}
    // Being a destructor, this also runs when a failed ASSERT leaves the test early. The temporary
    // stream is closed at the end of the statement, so the file is complete by then.
    ~ReleaseOnExit() { std::ofstream(std::filesystem::path(file_)) << "go"; }
    ReleaseOnExit(const ReleaseOnExit&) = delete;
    ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;

private:
    std::wstring file_;
};

// A loopback port bound for the lifetime of the object but never listening: connecting to
// it is refused, and nothing else can take it meanwhile.
class RefusingPort {
public:
    // A failure at any step leaves the port at 0, which the test checks before it uses the object.
    RefusingPort() {
        WSADATA data;
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        if (!started_) return;
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (socket_ == INVALID_SOCKET) return;
        // The port stays 0 in the address, so the system picks a free one and getsockname reads
        // back which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        if (bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() {
        // The socket is closed before WSACleanup, which is called only if WSAStartup succeeded, as
        // the two calls must balance.
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
        if (started_) WSACleanup();
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    std::uint16_t Port() const { return port_; }

private:
    bool started_ = false;
    SOCKET socket_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
};

// Reads the running server's port and certificate from its folder, and looks up afterwards what
// the server recorded there. The certificate is only loaded here: a test that wants the server
// trusted creates a TrustedRoot itself.
class PostHttps : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = ServerFolder();
        ASSERT_FALSE(folder_.empty()) << "VRQ_TEST_SERVER_DIR names the folder of tests/server/server.sh";
        const auto port = ReadBytes(folder_ + L"\\port");
        ASSERT_TRUE(port.has_value()) << "no HTTPS test server runs for this folder";
        // The conversion stops at the first character that is no digit, so a line end after the
        // number does no harm.
        port_ = static_cast<std::uint16_t>(std::stoi(*port));
        const auto ca = ReadBytes(folder_ + L"\\ca.der");
        ASSERT_TRUE(ca.has_value() && !ca->empty());
        caDer_ = *ca;
    }

    // A webhook-like path no other case or run uses.
    static std::wstring UniquePath(const std::wstring& prefix) {
        // The process id keeps runs apart and the tick count keeps cases apart. The lookup by path
        // depends on this, since the server's folder gathers the requests of them all.
        return prefix + L"/api/webhooks/" + std::to_wstring(GetCurrentProcessId()) + L"/" +
               std::to_wstring(GetTickCount64());
    }

    os::HttpsPost Post(std::uint16_t port, const std::wstring& path, const std::string& body,
                       std::uint32_t timeoutMs) const {
        return os::HttpsPost{L"localhost", port, path, L"VRQ/2.7 (teste)", L"application/json", body, timeoutMs};
    }

    // Filters the server's records by path, so requests of other cases and runs don't disturb the
    // count. An unreadable record fails the test but does not stop the search.
    std::vector<ReceivedRequest> RequestsAt(const std::wstring& path) const {
        std::vector<ReceivedRequest> found;
        const std::string wanted(path.begin(), path.end());  // the paths here are ASCII
        for (const auto& [name, text] : Records(folder_ + L"\\requests")) {
            const auto request = ParseRequest(text);
            EXPECT_TRUE(request.has_value()) << "unreadable record " << name;
            if (request && request->path == wanted) found.push_back(*request);
        }
        return found;
    }

    // Returns connections of other cases too. A connection gets its record when it ends, so a test
    // has to wait for a new one and compare names with an earlier list.
    std::vector<ReceivedConnection> Connections() const {
        std::vector<ReceivedConnection> connections;
        for (const auto& [name, text] : Records(folder_ + L"\\connections")) {
            const auto json = JsonReader(text).Read();
            const Json* requests = json ? json->Member("requests") : nullptr;
            EXPECT_TRUE(requests) << "unreadable record " << name;
            if (requests) connections.push_back({name, std::stoi(requests->text)});
        }
        return connections;
    }

    std::wstring folder_;
    std::uint16_t port_ = 0;
    std::string caDer_;
};

TEST_F(PostHttps, TrustedServerReceivesExactlyTheRequestGiven) {
    // A quote, a backslash, an escaped line feed and UTF-8 accents, as a webhook notice has them.
    const std::string body = std::string(R"({"content":"VRQ | \"cidade\" C:\\FiveM\nlinha 2 )") +
                             "S\xC3\xA3o Jos\xC3\xA9 a\xC3\xA7\xC3\xA3o | 25/12/2025 08:05:09\"}";
    const std::wstring path = UniquePath(L"");
    {
        // The block ends the trust before the checks below, so the removal itself can be verified
        // and later cases start with an untrusted server.
        TrustedRoot ca(caDer_);
        ASSERT_TRUE(ca.Added());
        ASSERT_TRUE(os::PostHttps(Post(port_, path, body, 10000)));
    }
    EXPECT_FALSE(AnyRootStoreHolds(caDer_)) << "the test CA stayed in the Root store";

    const auto received = RequestsAt(path);
    // Exactly one record: a request sent twice would fail here.
    ASSERT_EQ(received.size(), 1u);
    const ReceivedRequest& request = received.front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, body);
    // The length counts bytes, so each accented letter of the body counts as two. Comparing with a
    // list of one value also refuses a header sent twice.
    EXPECT_EQ(request.Header("Content-Length"), std::vector<std::string>{std::to_string(body.size())});
    EXPECT_TRUE(request.Header("Transfer-Encoding").empty());
    EXPECT_EQ(request.Header("Content-Type"), std::vector<std::string>{"application/json"});
    EXPECT_EQ(request.Header("User-Agent"), std::vector<std::string>{"VRQ/2.7 (teste)"});
    // The port belongs in the Host header because it is not the default one for HTTPS.
    EXPECT_EQ(request.Header("Host"), std::vector<std::string>{"localhost:" + std::to_string(port_)});
}

TEST_F(PostHttps, UntrustedServerFailsWithoutReceivingTheRequest) {
    // With the certificate still trusted the call would succeed, and the case would say nothing
    // about untrusted servers.
    ASSERT_FALSE(AnyRootStoreHolds(caDer_)) << "the test CA is still trusted from an earlier case";
    // Remembers the connections already on record, so the one made below can be told from them.
    std::set<std::string> before;
    for (const auto& connection : Connections())
        before.insert(connection.name);
    const std::wstring path = UniquePath(L"");

    EXPECT_FALSE(os::PostHttps(Post(port_, path, R"({"content":"VRQ | nao deve chegar"})", 10000)));

    // The call did reach the server: a connection that carried no request.
    bool attempted = false;
    // The record appears only once the server has ended the connection, which may be after
    // PostHttps returns, hence the wait.
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (const auto& connection : Connections())
                if (!before.count(connection.name) && connection.requests == 0) attempted = true;
            return attempted;
        },
        10000))
        << "the server saw no new connection";
    // Checked after the wait, when the connection is known to be over, so an empty result is not
    // just a result read too early.
    EXPECT_TRUE(RequestsAt(path).empty());
}

TEST_F(PostHttps, WithheldAnswerFailsOnceTheTimeOutPasses) {
    const std::wstring name = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
    // The same name stands in the path and in the release file, which is how the server knows
    // which held request to let go.
    const std::wstring path = UniquePath(L"/hold/" + name);
    // Lives until the end of the test, so the answer is withheld during the call and the checks
    // after it.
    ReleaseOnExit release(folder_ + L"\\release\\" + name);
    {
        TrustedRoot ca(caDer_);
        ASSERT_TRUE(ca.Added());
        // The server is trusted here and the time-out is 800 ms, so the withheld answer is what
        // makes the call fail.
        EXPECT_FALSE(os::PostHttps(Post(port_, path, R"({"content":"VRQ | sem resposta"})", 800)));
    }
    EXPECT_FALSE(AnyRootStoreHolds(caDer_)) << "the test CA stayed in the Root store";
    // The request itself went through: the false comes from the answer that never came.
    EXPECT_TRUE(WaitUntil([&] { return RequestsAt(path).size() == 1; }, 10000));
}

TEST_F(PostHttps, ClosedPortFails) {
    // Keeps the port bound during the call, so no other program can start listening on it. No
    // certificate is needed, as the connection is refused before any is shown.
    RefusingPort closed;
    ASSERT_NE(closed.Port(), 0);
    ASSERT_NE(closed.Port(), port_);
    EXPECT_FALSE(os::PostHttps(Post(closed.Port(), UniquePath(L""), R"({"content":"VRQ | porta fechada"})", 5000)));
}

}  // namespace

namespace {

os::HttpsGet Get(std::uint16_t port, const std::wstring& path, std::size_t bodyLimit) {
    return os::HttpsGet{L"localhost", port, path, L"VRQ/2.2 (teste)", 10000, bodyLimit};
}

}  // namespace

TEST_F(PostHttps, GetReadsTheWholeBodyInChunksUpToTheLimit) {
    const std::wstring name = L"version-" + std::to_wstring(GetCurrentProcessId()) + L".json";
    // 5000 spaces and 18 bytes of JSON make 5018 bytes: below the limit of 32768, so read whole,
    // and above 4096, so cut.
    std::string body(5000, ' ');
    body += "{\"versao\":\"2.3.1\"}";
    CreateDirectoryW((folder_ + L"\\files").c_str(), nullptr);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is asked for.
    std::ofstream(std::filesystem::path(folder_ + L"\\files\\" + name), std::ios::binary) << body;
    // Stays until the end of the test, because every request to the server below needs the trust.
    TrustedRoot ca(caDer_);
    ASSERT_TRUE(ca.Added());

    const os::HttpsGetResult whole = os::GetHttps(Get(port_, L"/files/" + name, 32768));
    EXPECT_EQ(whole.failure, os::HttpsGetResult::Failure::None);
    EXPECT_EQ(whole.status, 200u);
    EXPECT_EQ(whole.body, body);

    const os::HttpsGetResult cut = os::GetHttps(Get(port_, L"/files/" + name, 4096));
    EXPECT_GE(cut.body.size(), 4096u);  // reading stops once the limit is reached or passed
    EXPECT_LT(cut.body.size(), body.size());
    // What was read before the limit must be the beginning of the body, with no chunk lost or out
    // of order.
    EXPECT_EQ(body.compare(0, cut.body.size(), cut.body), 0);

    // A 404 is an answer, so the exchange counts as successful and the status carries the refusal.
    // The request to port 1, where no server is expected, gets no answer and is a failure of the
    // exchange.
    const os::HttpsGetResult missing = os::GetHttps(Get(port_, L"/files/nada.json", 32768));
    EXPECT_EQ(missing.failure, os::HttpsGetResult::Failure::None);
    EXPECT_EQ(missing.status, 404u);
    EXPECT_EQ(os::GetHttps(Get(1, L"/files/" + name, 32768)).failure, os::HttpsGetResult::Failure::Exchange);
}
