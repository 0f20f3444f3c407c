// The journal of a save written in place: a save killed after its first new
// byte is put back at the next load or start; a damaged journal, or one of
// another file, is never applied; a journal that cannot be written stops the
// save before anything changes; a file swapped away during the write is
// noticed.

#include "fileio/Journal.h"
#include "fileio/FileWrite.h"

#include "support/ChildProcess.h"
#include "support/FaultyOs.h"
#include "support/SaveBytes.h"
#include "support/StateFolder.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#ifdef __linux__

#include "support/FileSizeLimit.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>

namespace karben {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::TempGameDir;

constexpr std::size_t kSize = 819;

// Two ranges far apart: [10, 20) and [600, 700).
Bytes Edited(const Bytes& loaded)
{
    Bytes fresh = loaded;
    for (std::size_t k = 10; k < 20; ++k) {
        fresh[k] ^= 0x11;
    }
    for (std::size_t k = 600; k < 700; ++k) {
        fresh[k] ^= 0x22;
    }
    return fresh;
}

// `bytes`, and `onWrite` before the write pass makes the bytes at `at` or
// later (the comparison pass makes them once, in one call, first).
ByteMaker MakerOf(Bytes bytes, std::uint64_t at = 0, std::function<void()> onWrite = {})
{
    auto calls = std::make_shared<int>(0);
    return [bytes = std::move(bytes), at, onWrite, calls](std::uint64_t offset, std::span<std::uint8_t> out) {
        if (++*calls > 1 && offset >= at && onWrite) {
            onWrite();
        }
        std::memcpy(out.data(), bytes.data() + offset, out.size());
    };
}

WriteRequest RequestOf(const Bytes& fresh, const Bytes& loaded, ByteMaker maker)
{
    return {fresh.size(),
            std::move(maker),
            {loaded.size(),
             [loaded](std::uint64_t offset, std::span<std::uint8_t> out) {
                 std::memcpy(out.data(), loaded.data() + offset, out.size());
             },
             {{401, 4}}}};
}

std::vector<fs::path> Journals(const fs::path& state)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(test::StateFolder::journals(state), ec), end; !ec && it != end; it.increment(ec)) {
        found.push_back(it->path());
    }
    return found;
}

class JournalTest : public ::testing::Test {
protected:
    JournalTest() : m_state(dir.path() / "state"), loaded(test::RandomBytes(kSize, 5)), fresh(Edited(loaded))
    {
        dir.writeFile("Save.001", loaded);
    }

    // The save is killed after its first range is written: the file holds
    // part of the new bytes, the journal all of the old.
    void killPartWay()
    {
        const test::ChildEnd end = test::RunInChild([&] {
            const WriteResult result = RewriteOrCreateFile(
                "Save.001", RequestOf(fresh, loaded, MakerOf(fresh, 600, [] { std::raise(SIGKILL); })));
            return "not killed: " + result.status.message;
        });
        ASSERT_EQ(end.signal, SIGKILL) << end.report;
        ASSERT_NE(dir.readFile("Save.001"), loaded);
        ASSERT_NE(dir.readFile("Save.001"), fresh);
        ASSERT_EQ(Journals(state()).size(), 1u);
    }

    [[nodiscard]] fs::path state() const { return dir.path() / "state"; }

    TempGameDir dir;
    test::StateFolder m_state;
    Bytes loaded;
    Bytes fresh;
};

TEST_F(JournalTest, AKilledSaveIsPutBackBeforeTheNextLoadAndSaysSo)
{
    killPartWay();
    std::string notice;
    ASSERT_TRUE(RecoverFromUnfinishedSave("Save.001", notice).ok);
    EXPECT_EQ(notice,
              "Save.001: 지난번 저장이 끝나지 않았습니다. 중간까지 쓴 부분을 되돌려서, 파일은 저장하기 전의 "
              "내용 그대로입니다.");
    EXPECT_EQ(dir.readFile("Save.001"), loaded);
    EXPECT_TRUE(Journals(state()).empty());

    // Once only.
    ASSERT_TRUE(RecoverFromUnfinishedSave("Save.001", notice).ok);
    EXPECT_EQ(notice, "");
    // And the save goes through afterwards.
    EXPECT_TRUE(RewriteOrCreateFile("Save.001", RequestOf(fresh, loaded, MakerOf(fresh))).status.ok);
    EXPECT_EQ(dir.readFile("Save.001"), fresh);
    EXPECT_TRUE(Journals(state()).empty());
}

TEST_F(JournalTest, AtStartEveryFileIsPutBackFromWhereverTheProgramStarts)
{
    killPartWay();
    const fs::path elsewhere = dir.path() / "elsewhere";
    fs::create_directory(elsewhere);
    fs::current_path(elsewhere);
    const std::vector<std::string> notices = RestoreUnfinishedSaves();
    fs::current_path(dir.path());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find((dir.path() / "Save.001").string() + ": 지난번 저장이 끝나지 않았습니다"),
              std::string::npos)
        << notices[0];
    EXPECT_EQ(dir.readFile("Save.001"), loaded);
    EXPECT_TRUE(Journals(state()).empty());
}

// A save that wrote every byte, killed before its journal went: nothing is
// put back and nothing said.
TEST_F(JournalTest, ASaveThatFinishedIsKept)
{
    killPartWay();
    dir.writeFile("Save.001", fresh);
    std::string notice;
    ASSERT_TRUE(RecoverFromUnfinishedSave("Save.001", notice).ok);
    EXPECT_EQ(notice, "");
    EXPECT_EQ(dir.readFile("Save.001"), fresh);
    EXPECT_TRUE(Journals(state()).empty());
}

// Another instance's save still running holds its journal's lock.
TEST_F(JournalTest, TheJournalOfASaveStillRunningIsLeftAlone)
{
    killPartWay();
    const Bytes mixed = dir.readFile("Save.001");
    {
        os::File held;
        ASSERT_EQ(held.openForReading(Journals(state()).at(0)), 0);
        ASSERT_EQ(held.tryLock(), 0);
        std::string notice;
        ASSERT_TRUE(RecoverFromUnfinishedSave("Save.001", notice).ok);
        EXPECT_TRUE(RestoreUnfinishedSaves().empty());
        EXPECT_EQ(notice, "");
        EXPECT_EQ(dir.readFile("Save.001"), mixed);
        EXPECT_EQ(Journals(state()).size(), 1u);
    }
    std::string notice;
    ASSERT_TRUE(RecoverFromUnfinishedSave("Save.001", notice).ok);
    EXPECT_EQ(dir.readFile("Save.001"), loaded);
}

struct Damage {
    const char* label;
    void (*apply)(const fs::path& journal, const fs::path& otherFile);
};

void PrintTo(const Damage& damage, std::ostream* out)
{
    *out << damage.label;
}

void FlipByte(const fs::path& journal, std::uintmax_t at)
{
    std::fstream file(journal, std::ios::binary | std::ios::in | std::ios::out);
    file.seekg(static_cast<std::streamoff>(at));
    const char byte = static_cast<char>(file.get() ^ 0x40);
    file.seekp(static_cast<std::streamoff>(at));
    file.put(byte);
}

std::string Hex(std::uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

class DamagedJournalTest : public JournalTest, public ::testing::WithParamInterface<Damage> {};

// Nothing is put back: the file keeps what the killed save left, and the
// journal goes.
TEST_P(DamagedJournalTest, IsNeverApplied)
{
    killPartWay();
    const Bytes mixed = dir.readFile("Save.001");
    dir.writeFile("Other.001", mixed);
    GetParam().apply(Journals(state()).at(0), dir.path() / "Other.001");
    for (const char* name : {"Save.001", "Other.001"}) {
        std::string notice;
        ASSERT_TRUE(RecoverFromUnfinishedSave(name, notice).ok);
        EXPECT_EQ(notice, "");
        EXPECT_EQ(dir.readFile(name), mixed) << name;
    }
    EXPECT_TRUE(RestoreUnfinishedSaves().empty());
    EXPECT_TRUE(Journals(state()).empty());
    EXPECT_EQ(dir.readFile("Save.001"), mixed);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedJournalTest,
    ::testing::Values(
        Damage{"OneOldByte", [](const fs::path& j, const fs::path&) { FlipByte(j, fs::file_size(j) - 60); }},
        Damage{"TheFileSize", [](const fs::path& j, const fs::path&) { FlipByte(j, 8 + 3 * 8); }},
        Damage{"TheSum", [](const fs::path& j, const fs::path&) { FlipByte(j, fs::file_size(j) - 1); }},
        Damage{"CutShort", [](const fs::path& j, const fs::path&) { fs::resize_file(j, fs::file_size(j) - 9); }},
        Damage{"Empty", [](const fs::path& j, const fs::path&) { fs::resize_file(j, 0); }},
        Damage{"LongerThanItSays",
               [](const fs::path& j, const fs::path&) { std::ofstream(j, std::ios::app | std::ios::binary) << "x"; }},
        // Named for another file: its header still names the killed save's.
        Damage{"FiledUnderAnotherFile",
               [](const fs::path& j, const fs::path& other) {
                   os::FileId id;
                   ASSERT_EQ(os::IdentityOfPath(other, id), 0);
                   fs::rename(
                       j, j.parent_path() / (Hex(id.device) + "-" + Hex(id.file) + "-" + Hex(id.birth) + ".journal"));
               }}),
    [](const auto& info) { return std::string(info.param.label); });

// The journal does not fit or its folder is read-only: the save stops before
// its first byte and says why.
TEST_F(JournalTest, AJournalThatCannotBeWrittenStopsTheSaveBeforeItsFirstByte)
{
    WriteResult result;
    {
        const test::FileSizeLimit full(150);
        result = RewriteOrCreateFile("Save.001", RequestOf(fresh, loaded, MakerOf(fresh)));
    }
    EXPECT_FALSE(result.status.ok);
    EXPECT_NE(result.status.message.find("Save.001 파일을 저장할 수 없습니다: 저장이 중간에 끊길 때 되돌릴 기록을 " +
                                         test::StateFolder::journals(state()).string() +
                                         " 폴더에 남기지 못했습니다: 파일이 너무 큽니다. 파일은 바꾸지 않았습니다."),
              std::string::npos)
        << result.status.message;
    EXPECT_EQ(dir.readFile("Save.001"), loaded);
    EXPECT_TRUE(Journals(state()).empty());
}

TEST(JournalFolderTest, AReadOnlyStateFolderStopsTheSaveBeforeItsFirstByte)
{
    const test::ChildEnd end = test::RunOnSmallDisk(1 << 20, [] {
        const Bytes loaded = test::RandomBytes(kSize, 6);
        const Bytes fresh = Edited(loaded);
        std::ofstream("Save.001", std::ios::binary)
            .write(reinterpret_cast<const char*>(loaded.data()), static_cast<std::streamsize>(loaded.size()));
        fs::create_directories("state/karben");
        // Read-only for root too.
        if (::mount("state", "state", nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, "state", nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            return std::string("skip: no read-only bind mount");
        }
        const test::StateFolder state(fs::current_path() / "state");
        const WriteResult result = RewriteOrCreateFile("Save.001", RequestOf(fresh, loaded, MakerOf(fresh)));
        std::ifstream in("Save.001", std::ios::binary);
        const Bytes now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::string report;
        if (result.status.ok ||
            result.status.message.find("폴더에 남기지 못했습니다: 읽기 전용 드라이브입니다. 파일은 "
                                       "바꾸지 않았습니다.") == std::string::npos) {
            report += "message: " + result.status.message + "\n";
        }
        if (now != loaded) {
            report += "the file changed\n";
        }
        (void)::umount("state");
        return report;
    });
    if (end.report.starts_with("skip:")) {
        GTEST_SKIP() << end.report;
    }
    EXPECT_EQ(end.report, "");
}

TEST_F(JournalTest, ASaveThatChangesNothingWritesNoJournal)
{
    EXPECT_TRUE(RewriteOrCreateFile("Save.001", RequestOf(loaded, loaded, MakerOf(loaded))).status.ok);
    EXPECT_FALSE(fs::exists(test::StateFolder::journals(state())));
}

// The game puts a new file under the name while the save writes: the save
// says so, the new file is left as it is, and nothing of the journal stays.
TEST_F(JournalTest, AFileSwappedDuringTheWriteIsNoticed)
{
    const Bytes theirs = test::RandomBytes(kSize, 8);
    dir.writeFile("Save.new", theirs);
    const fs::path folder = dir.path();
    const WriteResult result =
        RewriteOrCreateFile("Save.001", RequestOf(fresh, loaded, MakerOf(fresh, 0, [folder] {
                                                      std::error_code ec;
                                                      fs::rename(folder / "Save.new", folder / "Save.001", ec);
                                                  })));
    EXPECT_FALSE(result.status.ok);
    EXPECT_NE(result.status.message.find("Save.001 파일을 저장할 수 없습니다: 저장하는 동안 다른 프로그램이 그 이름에 "
                                         "다른 파일을 두었습니다."),
              std::string::npos)
        << result.status.message;
    EXPECT_EQ(dir.readFile("Save.001"), theirs);
    EXPECT_TRUE(Journals(state()).empty());
}

// The folder made for the journals is the user's own: it holds the old bytes
// of their saves.
TEST_F(JournalTest, TheJournalFolderIsReadByItsOwnerOnly)
{
    killPartWay();
    struct stat st {};
    ASSERT_EQ(::stat(test::StateFolder::journals(state()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Written over by another program since: the old bytes would not fit, so
// they are not put back, and the journal goes.
TEST_F(JournalTest, AJournalOfAFileChangedSinceIsDropped)
{
    killPartWay();
    const Bytes theirs = test::RandomBytes(kSize + 10, 9);
    dir.writeFile("Save.001", theirs);
    std::string notice;
    ASSERT_TRUE(RecoverFromUnfinishedSave("Save.001", notice).ok);
    EXPECT_NE(notice.find("그 뒤에 다른 프로그램이 파일을 바꿔서 되돌리지 않았습니다."), std::string::npos) << notice;
    EXPECT_EQ(dir.readFile("Save.001"), theirs);
    EXPECT_TRUE(Journals(state()).empty());
}

// At start: a damaged journal, and one whose file is gone from a folder that
// is there, are removed unused and unsaid.
TEST_F(JournalTest, AtStartJournalsOfNoUseAreRemoved)
{
    killPartWay();
    const Bytes mixed = dir.readFile("Save.001");
    fs::resize_file(Journals(state())[0], 20);
    EXPECT_TRUE(RestoreUnfinishedSaves().empty());
    EXPECT_TRUE(Journals(state()).empty());
    EXPECT_EQ(dir.readFile("Save.001"), mixed);

    dir.writeFile("Save.001", loaded);
    killPartWay();
    fs::remove(dir.path() / "Save.001");
    EXPECT_TRUE(RestoreUnfinishedSaves().empty());
    EXPECT_TRUE(Journals(state()).empty());
}

// At start a file that cannot be put back is said, and its journal kept for
// the next try.
TEST_F(JournalTest, AtStartARestoreThatFailsIsSaid)
{
    killPartWay();
    const Bytes mixed = dir.readFile("Save.001");
    const fs::path journal = Journals(state())[0];
    std::ifstream in(journal, std::ios::binary);
    const Bytes kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<test::OsCall> calls;
    {
        test::FaultyOs os;
        ASSERT_EQ(RestoreUnfinishedSaves().size(), 1u);
        calls = os.calls();
    }
    // Both back as they were, the file under its own inode.
    dir.writeFile("Save.001", mixed);
    std::ofstream(journal, std::ios::binary)
        .write(reinterpret_cast<const char*>(kept.data()), static_cast<std::streamsize>(kept.size()));
    // The save's own file is opened after it was looked at (stat, statx).
    const auto looked = std::find(calls.begin(), calls.end(), test::OsCall::Statx);
    const auto open = std::find(looked, calls.end(), test::OsCall::Open);
    ASSERT_NE(open, calls.end());
    std::vector<std::string> notices;
    {
        test::FaultyOs os({static_cast<std::size_t>(open - calls.begin()) + 1, test::FaultKind::Fail, EIO});
        notices = RestoreUnfinishedSaves();
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("저장하기 전의 내용으로 되돌리지 못했습니다"), std::string::npos) << notices[0];
    EXPECT_EQ(Journals(state()).size(), 1u);
    EXPECT_EQ(dir.readFile("Save.001"), mixed);
}

// Between the journal's create and its lock another instance took the empty
// journal for a damaged one, and a save of theirs made it again: the name
// leads to their file now, so this save writes nothing and says so.
TEST_F(JournalTest, AJournalReplacedBeforeItsLockStopsTheSave)
{
    std::vector<test::OsCall> calls;
    {
        test::FaultyOs os;
        ASSERT_TRUE(RewriteOrCreateFile("Save.001", RequestOf(fresh, loaded, MakerOf(fresh))).status.ok);
        calls = os.calls();
    }
    dir.writeFile("Save.001", loaded);
    const auto lock = std::find(calls.begin(), calls.end(), test::OsCall::Lock);
    ASSERT_NE(lock, calls.end());
    const fs::path journals = test::StateFolder::journals(state());
    test::Fault replace{static_cast<std::size_t>(lock - calls.begin()) + 1, test::FaultKind::Before, 0, [&] {
                            const fs::path journal = Journals(state()).at(0);
                            fs::remove(journal);
                            std::ofstream(journal, std::ios::binary).put('x');
                        }};
    WriteResult result;
    {
        test::FaultyOs os(replace);
        result = RewriteOrCreateFile("Save.001", RequestOf(fresh, loaded, MakerOf(fresh)));
        EXPECT_TRUE(os.fired());
    }
    EXPECT_FALSE(result.status.ok);
    EXPECT_NE(result.status.message.find("끝나지 않은 다른 저장의 되돌리기 기록이 남아 있습니다"), std::string::npos)
        << result.status.message;
    EXPECT_EQ(dir.readFile("Save.001"), loaded);
    EXPECT_EQ(Journals(state()).size(), 1u) << "theirs stays";
}

// Without XDG_STATE_HOME, or with one that is not an absolute path, the
// journals go under the home folder, as the XDG rules say.
TEST(JournalFolderTest, FallsBackToTheHomeFolder)
{
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::string kept = state != nullptr ? state : "";
    ::setenv("XDG_STATE_HOME", "relative/state", 1);
    EXPECT_EQ(JournalFolder(), fs::path(std::getenv("HOME")) / ".local" / "state" / "karben");
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(JournalFolder(), fs::path(std::getenv("HOME")) / ".local" / "state" / "karben");
    if (state != nullptr) {
        ::setenv("XDG_STATE_HOME", kept.c_str(), 1);
    }
}

} // namespace
} // namespace karben

#endif
