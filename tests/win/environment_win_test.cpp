/*
 * Sets variables in the test's own process and reads them back, then checks the executable's path
 * and the roaming folder.
 */
#include "os/environment.h"

#include <windows.h>

#include <gtest/gtest.h>

TEST(Environment, ReadsSetEmptyAndMissingVariables) {
    SetEnvironmentVariableW(L"VRQ_TEST_VALUE", L"C:\\dados\\VRQ");
    EXPECT_EQ(os::EnvironmentVariable(L"VRQ_TEST_VALUE"), L"C:\\dados\\VRQ");
    // Longer than MAX_PATH (260), so a fixed buffer of that size would cut it.
    const std::wstring longValue(300, L'x');
    SetEnvironmentVariableW(L"VRQ_TEST_VALUE", longValue.c_str());
    EXPECT_EQ(os::EnvironmentVariable(L"VRQ_TEST_VALUE"), longValue);
    SetEnvironmentVariableW(L"VRQ_TEST_VALUE", L"");
    EXPECT_EQ(os::EnvironmentVariable(L"VRQ_TEST_VALUE"), L"");
    // A null value deletes the variable, which must differ from the empty one above.
    SetEnvironmentVariableW(L"VRQ_TEST_VALUE", nullptr);
    EXPECT_EQ(os::EnvironmentVariable(L"VRQ_TEST_VALUE"), std::nullopt);
}

TEST(Environment, KnowsItsExecutableAndTheRoamingFolder) {
    const std::wstring exe = os::ExecutablePath();
    // 23 is the length of the name below with its backslash; a shorter path would make the
    // subtraction wrap.
    ASSERT_GE(exe.size(), 23u);
    EXPECT_EQ(exe.substr(exe.size() - 23), L"\\vrq_platform_tests.exe");
    const auto roaming = os::RoamingAppDataFolder();
    ASSERT_TRUE(roaming.has_value());
    EXPECT_NE(GetFileAttributesW(roaming->c_str()), INVALID_FILE_ATTRIBUTES);
}
