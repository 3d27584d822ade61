/*
 * Checks path existence against real files and folders, and the codes returned when the shell
 * cannot open its target.
 */
#include "os/shell.h"

#include <gtest/gtest.h>

#include "temp_folder_win.h"

TEST(Shell, PathExistsForFilesAndFoldersOnly) {
    TempFolder folder;
    const std::wstring file = folder.File(L"Update.exe");
    EXPECT_FALSE(os::PathExists(file));
    // CREATE_NEW fails if the file is already there, and closing the handle leaves an empty file
    // behind.
    CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(os::PathExists(file));
    EXPECT_TRUE(os::PathExists(folder.Path()));
    EXPECT_FALSE(os::PathExists(folder.File(L"nada\\steam.exe")));
}

TEST(Shell, OpeningSomethingMissingIsRefusedWithTheShellsCode) {
    TempFolder folder;
    const std::intptr_t missing = os::ShellOpen(folder.File(L"Steam\\steam.exe"), L"");
    // By the shell's convention a result above 32 means success.
    EXPECT_LE(missing, 32);
    EXPECT_GE(missing, 0);
    EXPECT_LE(os::ShellOpen(L"vrqtest-no-such-protocol://x", L""), 32);
}
