/*
 * Checks how string values are read from the current user's registry. The fixture makes a key
 * before each test and removes it afterwards; the test stores raw bytes under chosen types and
 * reads them back through os::ReadUserRegistryString.
 */
#include "os/registry.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

constexpr wchar_t kKey[] = L"Software\\VRQ-Test\\Registry";

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegCloseKey(key_);
        // Deletes the parent of kKey, so the subkey and its values go with it and no later run
        // finds them.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VRQ-Test");
    }
    void Set(const wchar_t* name, DWORD type, const void* data, DWORD size) {
        RegSetValueExW(key_, name, 0, type, static_cast<const BYTE*>(data), size);
    }
    HKEY key_ = nullptr;
};

}  // namespace

TEST_F(Registry, ReadsStringsAsStoredAndNothingElse) {
    const wchar_t path[] = L"C:\\Program Files (x86)\\Steam\\";
    const wchar_t expandable[] = L"%ProgramFiles%\\Steam";
    const DWORD number = 7;
    // Three characters, six bytes, with no terminating null. The registry stores the size it is
    // given, so the reader has to end the string itself.
    const wchar_t unterminated[] = {L'a', L'b', L'c'};
    Set(L"SteamPath", REG_SZ, path, sizeof path);
    Set(L"Expandable", REG_EXPAND_SZ, expandable, sizeof expandable);
    Set(L"Number", REG_DWORD, &number, sizeof number);
    Set(L"Unterminated", REG_SZ, unterminated, sizeof unterminated);

    EXPECT_EQ(os::ReadUserRegistryString(kKey, L"SteamPath"), path);
    EXPECT_EQ(os::ReadUserRegistryString(kKey, L"Expandable"), expandable);  // not expanded
    // A value of another type reads as absent, just like a missing name or a missing key.
    EXPECT_EQ(os::ReadUserRegistryString(kKey, L"Number"), std::nullopt);
    EXPECT_EQ(os::ReadUserRegistryString(kKey, L"Unterminated"), L"abc");
    EXPECT_EQ(os::ReadUserRegistryString(kKey, L"Missing"), std::nullopt);
    EXPECT_EQ(os::ReadUserRegistryString(L"Software\\VRQ-Test\\Missing", L"SteamPath"), std::nullopt);
}
