// The panel host with no WebView2Loader.dll anywhere: it finds the installed
// runtime the way Microsoft's loader does, from EdgeUpdate's record of the
// channel, and calls the runtime's own entry point. The stand-in sits where an
// installed runtime keeps its client library, below this program's folder.
#include <gtest/gtest.h>

#include <string>

#include "base/data_dir.h"
#include "os/environment.h"
#include "panel_host_fixture_win.h"

namespace {

const wchar_t kStableClientState[] =
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// EdgeUpdate's record of an installed stable runtime in the user's 32-bit registry view, removed afterwards.
class InstalledRuntime {
public:
    explicit InstalledRuntime(const std::wstring& folder) {
        HKEY key = nullptr;
        created_ = RegCreateKeyExW(HKEY_CURRENT_USER, kStableClientState, 0, nullptr, 0,
                                   KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr) == ERROR_SUCCESS;
        if (!created_) return;
        RegSetValueExW(key, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    ~InstalledRuntime() {
        if (created_) RegDeleteKeyExW(HKEY_CURRENT_USER, kStableClientState, KEY_WOW64_32KEY, 0);
    }
    bool Created() const { return created_; }

private:
    bool created_ = false;
};

TEST_F(PanelHost, WithoutTheLoaderTheInstalledRuntimeCreatesThePanel) {
    const std::wstring folder = JoinPath(ParentFolder(os::ExecutablePath()), L"WebView2Runtime\\120.0.2210.91");
    InstalledRuntime runtime(folder);
    ASSERT_TRUE(runtime.Created());
    Open({});
    const auto record = Record();
    ASSERT_GE(record.size(), 2u) << Joined();
    EXPECT_EQ(record[0], "runtime-entry\tcheck=1\truntime=0");
    EXPECT_EQ(record[1].rfind("create-environment\tbrowser=(none)\tuser-data=", 0), 0u);
    EXPECT_EQ(RecordStartingWith("navigation-starting"),
              std::vector<std::string>{"navigation-starting\t" + kPanelUrl + "\tallowed"});
    EXPECT_TRUE(ShownBoxes().empty());
}

}  // namespace
