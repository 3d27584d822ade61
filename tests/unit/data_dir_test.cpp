/*
 * Checks how the data folder is chosen and created, and the path helpers behind it. ChooseDataDir
 * decides from the values passed to it alone, while InitialiseDataDir reads the simulated
 * environment, creates the folder and stores it in the global DataDir.
 */
#include <gtest/gtest.h>

#include "sim_fixture.h"

TEST(ChooseDataDir, FollowsTheVariableThenRoamingThenTheExecutableFolder) {
    const std::wstring exe = L"C:\\Jogos\\VRQ\\vrq.exe";
    const std::wstring roaming = L"C:\\Users\\ana\\AppData\\Roaming";
    EXPECT_EQ(ChooseDataDir(L"D:\\dados ", roaming, exe), L"D:\\dados ");  // taken as read, not trimmed
    EXPECT_EQ(ChooseDataDir(std::wstring(259, L'x'), roaming, exe), std::wstring(259, L'x'));
    // 259 characters are still taken; from 260 on the variable counts as not set.
    EXPECT_EQ(ChooseDataDir(std::wstring(260, L'x'), roaming, exe), roaming + L"\\VRQ");
    EXPECT_EQ(ChooseDataDir(L"", roaming, exe), roaming + L"\\VRQ");
    EXPECT_EQ(ChooseDataDir(std::nullopt, roaming, exe), roaming + L"\\VRQ");
    EXPECT_EQ(ChooseDataDir(std::nullopt, std::nullopt, exe), L"C:\\Jogos\\VRQ");
}

TEST(DataDirPaths, ParentFolderAndJoinPathKeepOneSeparator) {
    // The whole run of separators before the file name goes, not just the last one.
    EXPECT_EQ(ParentFolder(L"C:\\a\\\\vrq.exe"), L"C:\\a");
    EXPECT_EQ(ParentFolder(L"C:/a/b/vrq.exe"), L"C:/a/b");
    EXPECT_EQ(ParentFolder(L"vrq.exe"), L"");
    EXPECT_EQ(ParentFolder(L"\\vrq.exe"), L"");
    EXPECT_EQ(FileNamePart(L"C:\\FiveM/FiveM.app\\FiveM.exe"), L"FiveM.exe");
    EXPECT_EQ(FileNamePart(L"FiveM.exe"), L"FiveM.exe");
    EXPECT_EQ(JoinPath(L"C:\\a\\", L"logo.png"), L"C:\\a\\logo.png");
    EXPECT_EQ(JoinPath(L"C:\\a/", L"\\VRQ"), L"C:\\a\\VRQ");
    EXPECT_EQ(JoinPath(L"C:\\a", L"VRQ"), L"C:\\a\\VRQ");
    EXPECT_EQ(JoinPath(L"\\", L"VRQ"), L"\\VRQ");
    // An empty folder still gets a separator, so the result lies at the root of the drive and not
    // in the current folder.
    EXPECT_EQ(JoinPath(L"", L"crashes.tsv"), L"\\crashes.tsv");
}

class InitialiseDataDirTest : public SimTest {};

TEST_F(InitialiseDataDirTest, CreatesMissingNestedFoldersOfTheVariable) {
    const std::wstring nested = sim::TempFolder() + L"\\um\\dois\\tres";
    sim::SetEnvironmentVariable(L"VRQ_DATA_DIR", nested);
    InitialiseDataDir();
    EXPECT_EQ(DataDir, nested);
    EXPECT_TRUE(sim::FileExists(nested));
}

TEST_F(InitialiseDataDirTest, AddsVrqToTheRoamingFolder) {
    // Empty is treated like unset, so the roaming folder is used.
    sim::SetEnvironmentVariable(L"VRQ_DATA_DIR", L"");
    sim::SetRoamingAppDataFolder(sim::TempFolder());
    InitialiseDataDir();
    EXPECT_EQ(DataDir, sim::TempFolder() + L"\\VRQ");
    EXPECT_TRUE(sim::FileExists(DataDir));
}
