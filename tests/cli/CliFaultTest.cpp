// The faults of the file layer through the command line: a read-only file,
// a file replaced between the read and the write, a disk that fills.

#include "CliRun.h"
#include "CliSaves.h"
#include "fileio/FileWrite.h"
#include "support/ChildProcess.h"
#include "support/FaultyOs.h"
#include "support/FileSizeLimit.h"
#include "support/StateFolder.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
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

// After the new bytes are on disk the exit code and the words follow what
// the file holds: a check that fails then leaves it saved, with a note; a
// read-back that fails never says "저장했습니다 / written"; another program's
// write during the save is exit 6 with their bytes kept.
TEST_F(CliFaultTest, AfterTheWriteTheResultFollowsTheFile)
{
    const StateFolder state(m_dir.path() / "state");
    const std::vector<std::string> set = {"set", file().string(), "/money=5", "--in-place"};
    ASSERT_EQ(RunCli(set).code, 0); // the state folder is made
    WriteAll(file(), SmallSave());
    std::vector<OsCall> calls;
    {
        FaultyOs os;
        ASSERT_EQ(RunCli(set).code, 0);
        calls = os.calls();
    }
    // The file's flush after its last write: the journal's first sync, its
    // mark's, then the file's.
    std::vector<std::size_t> syncs;
    for (std::size_t k = 0; k < calls.size(); ++k) {
        if (calls[k] == OsCall::Sync) {
            syncs.push_back(k + 1);
        }
    }
    ASSERT_GE(syncs.size(), 3u);
    const std::size_t flushed = syncs[2];
    // The first call of a kind after the flush (the write step's own
    // checks), or the last of the run (the command's read-back).
    const auto after = [&](OsCall kind, bool last) {
        std::vector<Fault> faults;
        for (std::size_t k = flushed; k < calls.size(); ++k) {
            if (calls[k] == kind && (last || faults.empty())) {
                faults = {{k + 1, FaultKind::Fail, EIO}};
            }
        }
        return faults;
    };
    const std::size_t lock =
        static_cast<std::size_t>(std::find(calls.begin(), calls.end(), OsCall::Lock) - calls.begin()) + 1;
    Bytes saved = SmallSave();
    PutInt32(saved, 97, 5);
    Bytes theirs = SmallSave();
    theirs[300] ^= 0x40;
    const struct {
        const char* label;
        std::vector<Fault> faults;
        int code;
        const char* said;
        const char* printed;
        Bytes holds;
    } cases[] = {
        {"the name's check", after(OsCall::Statx, false), 0,
         "저장했습니다. 다만 그 뒤의 확인(이름이 아직 그 파일인지)을 하지 못했습니다",
         "a.sav: 저장했습니다 / written\n", saved},
        {"the read-back's last read", after(OsCall::Read, true), 0, "저장했지만 다시 읽어 확인하지 못했습니다",
         "a.sav: 저장했지만 다시 읽어 확인하지 못했습니다 / written, not read back\n", saved},
        {"the read-back's open", after(OsCall::Open, true), 0, "저장했지만 다시 읽어 확인하지 못했습니다",
         "a.sav: 저장했지만 다시 읽어 확인하지 못했습니다 / written, not read back\n", saved},
        {"another program's write",
         {{lock, FaultKind::Before, 0,
           [&] {
               std::fstream out(file(), std::ios::binary | std::ios::in | std::ios::out);
               out.seekp(300);
               out.put(static_cast<char>(theirs[300]));
           }}},
         6,
         "저장하는 동안 다른 프로그램이 파일을 바꿨습니다. 이 저장이 쓴 부분은 되돌렸습니다.",
         "",
         theirs},
    };
    for (const auto& c : cases) {
        WriteAll(file(), SmallSave());
        ASSERT_FALSE(c.faults.empty()) << c.label;
        CliRun run;
        {
            FaultyOs os(c.faults);
            run = RunCli({"set", "a.sav", "/money=5", "--in-place"});
        }
        EXPECT_EQ(run.code, c.code) << c.label << ": " << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.label << ": " << run.err;
        EXPECT_EQ(run.out.find("저장했습니다 / written") != std::string::npos,
                  std::string(c.printed).find("저장했습니다 / written") != std::string::npos)
            << c.label << ": " << run.out;
        if (*c.printed != 0) {
            EXPECT_NE(run.out.find(c.printed), std::string::npos) << c.label << ": " << run.out;
        }
        EXPECT_EQ(ReadAll(file()), c.holds) << c.label;
    }
}

// The game rewrote the save in place after a killed save: the next command
// leaves the game's file as it is and says why.
TEST_F(CliFaultTest, AKilledSaveRewrittenByTheGameIsNotPutBack)
{
    const StateFolder state(m_dir.path() / "state");
    const Bytes loaded = SmallSave();
    Bytes fresh = loaded;
    PutInt32(fresh, 97, 12345);
    fresh.back() ^= 0x5A;
    const ChildEnd end = RunInChild([&] {
        auto calls = std::make_shared<int>(0);
        const ByteMaker maker = [&, calls](std::uint64_t offset, std::span<std::uint8_t> out) {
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
    Bytes game = loaded;
    PutInt32(game, 97, 777);
    WriteAll(file(), game);

    const CliRun run = RunCli({"get", "a.sav", "/money"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "777\n");
    EXPECT_NE(run.err.find("그 뒤에 다른 프로그램이 파일을 바꿔서 되돌리지 않았습니다. 되돌리기 기록은 "),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("저장하기 전의 내용 그대로입니다"), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(file()), game);
}

// Nothing to change: nothing written, and nothing said to be.
TEST_F(CliFaultTest, AnEditThatChangesNothingIsNotSaidToBeWritten)
{
    const FileState before = AgeAndRead(file());
    WriteAll(m_dir.path() / "p.json", Bytes{'[', ']'});
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"patch", "a.sav", "--patch", "p.json", "--in-place"},
          std::vector<std::string>{"set", "a.sav", "/money=" + std::to_string(GetInt32(SmallSave(), 97)),
                                   "--in-place"}}) {
        const CliRun run = RunCli(command);
        EXPECT_EQ(run.code, 0) << command[0] << ": " << run.err;
        EXPECT_EQ(run.out.find("written"), std::string::npos) << command[0] << ": " << run.out;
        EXPECT_EQ(ReadState(file()), before) << command[0];
    }
}

// A file far larger than any save, most of it holes: refused by its size,
// before a byte of it is read.
TEST_F(CliFaultTest, AHugeFileIsRefusedBeforeItIsRead)
{
    const fs::path huge = m_dir.path() / "huge.sav";
    WriteAll(huge, SmallSave());
    fs::resize_file(huge, std::uintmax_t{3} << 30);
    for (const char* command : {"check", "schema"}) {
        CliRun run;
        std::vector<OsCall> calls;
        {
            FaultyOs os;
            run = RunCli({command, "huge.sav"});
            calls = os.calls();
        }
        EXPECT_EQ(run.code, 4) << command << ": " << run.err;
        EXPECT_NE(run.err.find("huge.sav: 파일이 너무 커서 세이브 파일로 읽지 않았습니다 / too large for a save"),
                  std::string::npos)
            << command << ": " << run.err;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), OsCall::Read), 0) << command;
    }
}

// A killed save, then the save renamed into another folder: the start cannot
// find it and keeps its journal, saying so; `get` under the new name finds the
// journal by the file's identity, puts the old bytes back and says so.
TEST_F(CliFaultTest, AKilledSaveRenamedIsFoundByItsIdentity)
{
    const StateFolder state(m_dir.path() / "state");
    const Bytes loaded = SmallSave();
    Bytes fresh = loaded;
    PutInt32(fresh, 97, 12345);
    fresh.back() ^= 0x5A;
    const ChildEnd end = RunInChild([&] {
        auto calls = std::make_shared<int>(0);
        const ByteMaker maker = [&, calls](std::uint64_t offset, std::span<std::uint8_t> out) {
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
    fs::create_directory(m_dir.path() / "moved");
    fs::rename(file(), m_dir.path() / "moved" / "b.sav");

    const CliRun run = RunCli({"get", "moved/b.sav", "/money"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, std::to_string(GetInt32(loaded, 97)) + "\n");
    EXPECT_NE(run.err.find(file().string() + ": 지난번 저장이 끝나지 않았는데, 그 파일을 찾지 못했습니다."),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("파일은 저장하기 전의 내용 그대로입니다."), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(m_dir.path() / "moved" / "b.sav"), loaded);
}

// Between the read and the write the name was given to another file with the
// same bytes: not the file read, so not written (exit 6).
TEST_F(CliFaultTest, ANameGivenToAnotherFileIsNotWrittenThrough)
{
    const fs::path other = m_dir.path() / "other.sav";
    WriteAll(other, SmallSave());
    const CliRun run = RunCli({"set", "a.sav", "/money=5", "--in-place"}, [&] {
        fs::remove(file());
        fs::create_symlink(other.filename(), file());
    });
    EXPECT_EQ(run.code, 6) << run.err;
    EXPECT_EQ(ReadAll(other), SmallSave());
    EXPECT_EQ(run.out.find("written"), std::string::npos) << run.out;
}

} // namespace
} // namespace karben::test
