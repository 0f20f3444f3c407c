// The faults of the file layer through the command line: a read-only file,
// a file replaced between the read and the write, a disk that fills.

#include "CliRun.h"
#include "CliSaves.h"
#include "fileio/FileWrite.h"
#include "support/ChildProcess.h"
#include "support/FileSizeLimit.h"
#include "support/StateFolder.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace karben::test {
namespace {

namespace fs = std::filesystem;

class CliFaultTest : public ::testing::Test {
protected:
    CliFaultTest() { WriteAll(file(), SmallSave()); }
    [[nodiscard]] fs::path file() const { return m_dir.path() / "a.sav"; }
    TempGameDir m_dir;
};

TEST_F(CliFaultTest, AReadOnlyFileIsNotWritten)
{
    ASSERT_EQ(::chmod(file().c_str(), 0444), 0);
    const FileState before = AgeAndRead(file());
    const CliRun run = RunCli({"set", "a.sav", "/money=5", "--in-place"});
    EXPECT_EQ(run.code, 5) << run.err;
    EXPECT_NE(run.err.find("a.sav"), std::string::npos) << run.err;
    EXPECT_EQ(ReadState(file()), before);
}

TEST_F(CliFaultTest, AFileChangedAfterTheReadIsNotOverwritten)
{
    const struct {
        const char* label;
        Bytes replacement;
    } cases[] = {
        {"same shape, other bytes",
         [] {
             Bytes bytes = SmallSave();
             PutInt32(bytes, 97, -99);
             return bytes;
         }()},
        {"another shape", BuildSave({1, 0, {}}, 4)},
    };
    for (const auto& c : cases) {
        WriteAll(file(), SmallSave());
        const CliRun run =
            RunCli({"set", "a.sav", "/items/0/amount=3", "--in-place"}, [&] { WriteAll(file(), c.replacement); });
        EXPECT_EQ(run.code, 6) << c.label << ": " << run.err;
        EXPECT_EQ(ReadAll(file()), c.replacement) << c.label;
    }
}

TEST_F(CliFaultTest, AFullDiskPutsTheReadBytesBack)
{
    // Writes past byte 200 fail: the money (at 97) is written, the item
    // amount (at 409) is not, and the money must be put back.
    const ChildEnd child = RunInChild([this] {
        const FileSizeLimit limit(200);
        const CliRun run = RunCli({"set", file().string(), "/money=5", "/items/0/amount=3", "--in-place"});
        return run.code == 5 ? std::string() : "exit " + std::to_string(run.code) + ": " + run.err;
    });
    EXPECT_EQ(child.signal, 0);
    EXPECT_EQ(child.report, "");
    EXPECT_EQ(ReadAll(file()), SmallSave());
}

TEST_F(CliFaultTest, ANewFileOnAFullDiskIsRemoved)
{
    const ChildEnd child = RunInChild([this] {
        const FileSizeLimit limit(300);
        const CliRun run = RunCli({"set", file().string(), "/money=5", "-o", (m_dir.path() / "b.sav").string()});
        return run.code == 5 ? std::string() : "exit " + std::to_string(run.code) + ": " + run.err;
    });
    EXPECT_EQ(child.report, "");
    EXPECT_FALSE(fs::exists(m_dir.path() / "b.sav"));
    EXPECT_EQ(ReadAll(file()), SmallSave());
}

// The program itself: its exit code and its Korean message reach the shell.
TEST_F(CliFaultTest, TheProgramAnswersAsItsFunctionsDo)
{
    const CliRun version = RunProgram({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("karben_save ", 0), 0u) << version.out;
    const FileState before = AgeAndRead(file());
    const CliRun refused = RunProgram({"set", file().string(), "/items/0/id=136", "--in-place"});
    EXPECT_EQ(refused.code, 3);
    EXPECT_NE(refused.err.find("아이템 번호 136"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadState(file()), before);
    const CliRun set = RunProgram({"set", file().string(), "/money=8", "--in-place"});
    EXPECT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(GetInt32(ReadAll(file()), 97), 8);
}

// A save killed part-way (by the window or by this program) is put back
// before the command reads the file, and the command says so.
TEST_F(CliFaultTest, AKilledSaveIsPutBackBeforeTheCommandReads)
{
    // A state folder of its own: every command puts back the journals it
    // finds, so a test beside this one would take this journal.
    const StateFolder state(m_dir.path() / "state");
    const Bytes loaded = SmallSave();
    Bytes fresh = loaded;
    PutInt32(fresh, 97, 12345);
    fresh.back() ^= 0x5A; // a second range, far from the first
    const ChildEnd end = RunInChild([&] {
        auto calls = std::make_shared<int>(0);
        const ByteMaker maker = [&, calls](std::uint64_t offset, std::span<std::uint8_t> out) {
            // The comparison asks first; the write pass dies after its first range.
            if (++*calls > 2) {
                std::raise(SIGKILL);
            }
            std::memcpy(out.data(), fresh.data() + offset, out.size());
        };
        const ByteMaker old = [&](std::uint64_t offset, std::span<std::uint8_t> out) {
            std::memcpy(out.data(), loaded.data() + offset, out.size());
        };
        const WriteResult result =
            RewriteOrCreateFile(file().string(), {fresh.size(), maker, {loaded.size(), old, {}}});
        return "not killed: " + result.status.message;
    });
    ASSERT_EQ(end.signal, SIGKILL) << end.report;
    ASSERT_NE(ReadAll(file()), loaded);

    const CliRun run = RunCli({"get", "a.sav", "/money"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, std::to_string(GetInt32(loaded, 97)) + "\n");
    EXPECT_NE(run.err.find("지난번 저장이 끝나지 않았습니다"), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(file()), loaded);
}

} // namespace
} // namespace karben::test
