/*
 * Exercises reading, appending, writing, replacing and removing files on a real disk inside a
 * temporary folder. Plain CreateFileW handles play the other program that holds a file, with or
 * without sharing, and ReadWhole then shows what the file contains. Refused operations must report
 * the system's error and leave the contents as they were.
 */
#include "os/files.h"

#include <gtest/gtest.h>

#include "os/system_error.h"

#include "temp_folder_win.h"

namespace {

// A share of 0 shuts out every other open until the handle is closed. OPEN_ALWAYS keeps the
// existing contents, so opening does not disturb what the test reads later. The caller closes the
// handle.
HANDLE OpenForWriting(const std::wstring& path, DWORD share) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The whole file through one shared open, its size asked first, as VRQ reads
// the player's files.
std::optional<std::string> ReadWhole(const std::wstring& path) {
    // A failure to open, to get the size or to read comes back as no value, which keeps a missing
    // or locked file apart from an empty one.
    const os::OwnedFile file(os::OpenForSharedReading(path));
    if (!file) return std::nullopt;
    const auto size = os::SizeOf(file.Get());
    if (!size) return std::nullopt;
    return os::ReadAt(file.Get(), 0, static_cast<std::size_t>(*size));
}

}  // namespace

TEST(Files, AppendCreatesThenExtendsAndWriteTruncates) {
    TempFolder folder;
    const std::wstring path = folder.File(L"vrq.log");
    EXPECT_EQ(ReadWhole(path), std::nullopt);
    ASSERT_TRUE(os::AppendFileBytes(path, "um\r\n").done);
    // The length is given because the text holds a zero byte, at which a plain literal would end:
    // 4 + 1 + 1 + 2 = 8 bytes, and 12 with the first line.
    ASSERT_TRUE(os::AppendFileBytes(path, std::string("dois\0\xE3\r\n", 8)).done);
    EXPECT_EQ(ReadWhole(path), std::string("um\r\ndois\0\xE3\r\n", 12));
    // Writing nothing still leaves a file behind, so the reading gives an empty text and not a
    // missing one.
    ASSERT_TRUE(os::WriteFileBytes(path, "").done);
    EXPECT_EQ(ReadWhole(path), "");
}

TEST(Files, ShareWithAnotherWriterButFailWhenHeldExclusively) {
    TempFolder folder;
    const std::wstring path = folder.File(L"config.txt");
    ASSERT_TRUE(os::WriteFileBytes(path, "antigo").done);

    HANDLE shared = OpenForWriting(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_NE(shared, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadWhole(path), "antigo");
    EXPECT_TRUE(os::AppendFileBytes(path, "+").done);
    CloseHandle(shared);

    HANDLE exclusive = OpenForWriting(path, 0);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadWhole(path), std::nullopt);
    // Refused with the system's own cause, which it can put in words.
    for (const os::FileWrite refused : {os::AppendFileBytes(path, "x"), os::WriteFileBytes(path, "x")}) {
        EXPECT_FALSE(refused.done);
        EXPECT_EQ(refused.error, static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
    }
    EXPECT_NE(os::SystemErrorText(ERROR_SHARING_VIOLATION).find_first_not_of(L" \r\n"), std::wstring::npos);
    CloseHandle(exclusive);
    // The plus sign comes from the append made while the file was shared; the two refused writes
    // added and cut nothing.
    EXPECT_EQ(ReadWhole(path), "antigo+");
}

TEST(Files, SharedReadingTakesTheSizeAndTheBytesFromTheOpenFile) {
    TempFolder folder;
    const std::wstring path = folder.File(L"frases.tsv");
    ASSERT_TRUE(os::WriteFileBytes(path, "0123456789").done);
    const os::OwnedFile file(os::OpenForSharedReading(path));
    ASSERT_TRUE(file);
    EXPECT_EQ(os::SizeOf(file.Get()), 10u);
    EXPECT_EQ(os::ReadAt(file.Get(), 3, 4), "3456");
    EXPECT_EQ(os::ReadAt(file.Get(), 8, 10), "89");  // only what is there
    EXPECT_EQ(os::ReadAt(file.Get(), 10, 1), "");
    // Another program writes on while it is open.
    ASSERT_TRUE(os::AppendFileBytes(path, "ab").done);
    // The size is asked of the open file again, so it includes the two appended bytes: 10 + 2. A
    // size kept from the opening would still be 10.
    EXPECT_EQ(os::SizeOf(file.Get()), 12u);
    EXPECT_EQ(os::ReadAt(file.Get(), 0, 12), "0123456789ab");
}

TEST(Files, CreateFolderTreeMakesEveryMissingParent) {
    TempFolder folder;
    const std::wstring nested = folder.Path() + L"\\a\\b\\S\u00E3o Paulo";
    os::CreateFolderTree(nested);
    // The write succeeds only if the whole chain of folders exists, accented name included.
    EXPECT_TRUE(os::WriteFileBytes(nested + L"\\vrq.log", "x").done);
    os::CreateFolderTree(nested);  // an existing folder is no error
    EXPECT_EQ(ReadWhole(nested + L"\\vrq.log"), "x");
}

TEST(Files, ReplaceFileWithPutsTheNewFileInPlaceOrLeavesBothAsTheyWere) {
    TempFolder folder;
    const std::wstring target = folder.File(L"config.txt");
    const std::wstring temporary = folder.File(L"config.txt.tmp");
    for (const char* text : {"primeiro\r\n", "segundo\r\n"}) {  // the first time, no config.txt exists yet
        ASSERT_TRUE(os::WriteFileBytes(temporary, text).done);
        ASSERT_TRUE(os::ReplaceFileWith(target, temporary).done);
        EXPECT_EQ(ReadWhole(target), text);
        // The temporary file must be gone after the replacement: it is moved, not copied.
        EXPECT_EQ(GetFileAttributesW(temporary.c_str()), INVALID_FILE_ATTRIBUTES);
    }

    ASSERT_TRUE(os::WriteFileBytes(temporary, "terceiro\r\n").done);
    // Holding the target without sharing makes the replacement fail. Both files must then keep
    // their contents, so neither the old settings nor the new ones are lost.
    HANDLE exclusive = OpenForWriting(target, 0);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    const os::FileWrite held = os::ReplaceFileWith(target, temporary);
    EXPECT_FALSE(held.done);
    EXPECT_NE(held.error, 0u);
    CloseHandle(exclusive);
    EXPECT_EQ(ReadWhole(target), "segundo\r\n");
    EXPECT_EQ(ReadWhole(temporary), "terceiro\r\n");
    os::RemoveFile(temporary);
    EXPECT_EQ(GetFileAttributesW(temporary.c_str()), INVALID_FILE_ATTRIBUTES);

    const os::FileWrite nothing = os::ReplaceFileWith(target, temporary);  // nothing to put in place
    EXPECT_FALSE(nothing.done);
    EXPECT_EQ(nothing.error, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(ReadWhole(target), "segundo\r\n");
    os::RemoveFile(temporary);  // a missing file is no error
}
