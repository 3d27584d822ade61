/*
 * Checks ReadFileWithinCap at its size limit and on each way of failing, with a cap of 4096 bytes.
 * An oversized file and an unreadable one both give nullopt, and only the log tells them apart:
 * one line for the first, none for the second. Each case starts from ResetProgram and ends with no
 * file handle open.
 */
#include "base/file_within_cap.h"

#include "sim_fixture.h"

class FileWithinCapTest : public SimTest {
protected:
    static constexpr std::uint64_t kCap = 4096;
    static std::wstring Path() { return DataFile(L"frases.tsv"); }
    static std::optional<std::string> Read() { return ReadFileWithinCap(Path(), kCap, L"o arquivo de teste"); }
};

TEST_F(FileWithinCapTest, AFileUpToTheCapIsReadWholeAndOneByteMoreIsRefusedWithOneLine) {
    struct Case {
        std::uint64_t size;
        bool read;
    };
    // An empty file is a successful read of zero bytes, not a failure, and a file of exactly 4096
    // bytes still passes.
    const Case cases[] = {{0, true}, {1, true}, {kCap - 1, true}, {kCap, true}, {kCap + 1, false}, {kCap * 64, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ResetProgram();
        std::string bytes;
        for (std::uint64_t i = 0; i < c.size; ++i)
            bytes += static_cast<char>(i % 251);  // every byte value, NUL and LF included
        sim::PutFile(Path(), bytes);
        const std::optional<std::string> got = Read();
        const std::vector<std::string> logged = FileLines(L"vrq.log");
        if (c.read) {
            EXPECT_EQ(got, bytes);
            EXPECT_TRUE(logged.empty());
        } else {
            EXPECT_EQ(got, std::nullopt);
            ASSERT_EQ(logged.size(), 1u);
            // The comparison starts after the line's first 22 characters, so what the log puts
            // before the message does not matter.
            EXPECT_EQ(logged[0].substr(22), "Arquivo ignorado: o arquivo de teste tem " + std::to_string(c.size) +
                                                " bytes, acima do limite de 4096 bytes.");
        }
        EXPECT_EQ(sim::OpenFileHandles(), 0);
    }
}

TEST_F(FileWithinCapTest, AFileThatCannotBeOpenedSizedOrReadWholeGivesNothingAndNoLine) {
    const std::vector<std::pair<const char*, std::function<void()>>> failures = {
        {"missing", [] {}},
        {"held by another program",
         [] {
             sim::PutFile(Path(), "frase\tpunicao\n");
             sim::LockFile(Path());
         }},
        {"no size",
         [] {
             sim::PutFile(Path(), "frase\tpunicao\n");
             sim::FailCall(sim::Fault::SizeOf);
         }},
        {"read stops half way",
         [] {
             sim::PutFile(Path(), "frase\tpunicao\n");
             sim::FailCall(sim::Fault::ReadAt);
         }},
    };
    for (const auto& [name, arrange] : failures) {
        SCOPED_TRACE(name);
        ResetProgram();
        // Must follow ResetProgram, so that the file, the lock or the fault is set up in the fresh
        // state that Read then meets.
        arrange();
        EXPECT_EQ(Read(), std::nullopt);
        EXPECT_TRUE(FileLines(L"vrq.log").empty());
        EXPECT_EQ(sim::OpenFileHandles(), 0);
    }
}
