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

std::vector<fs::path> FilesIn(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec)) {
            found.push_back(it->path());
        }
    }
    return found;
}

// The journals a load or a start may apply.
std::vector<fs::path> Journals(const fs::path& state)
{
    return FilesIn(test::StateFolder::journals(state));
}

// The journals kept aside, never applied.
std::vector<fs::path> Kept(const fs::path& state)
{
    return FilesIn(test::StateFolder::journals(state) / "kept");
}

Bytes ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
    ASSERT_TRUE(RecoverBeforeLoad("Save.001", notice).ok);
    EXPECT_EQ(notice,
              "Save.001: 지난번 저장이 끝나지 않았습니다. 중간까지 쓴 부분을 되돌려서, 파일은 저장하기 전의 "
              "내용 그대로입니다.");
    EXPECT_EQ(dir.readFile("Save.001"), loaded);
    EXPECT_TRUE(Journals(state()).empty());

    // Once only.
    ASSERT_TRUE(RecoverBeforeLoad("Save.001", notice).ok);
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
    const std::vector<std::string> notices = ApplyEveryJournal();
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
    ASSERT_TRUE(RecoverBeforeLoad("Save.001", notice).ok);
    EXPECT_EQ(notice, "");
    EXPECT_EQ(dir.readFile("Save.001"), fresh);
    EXPECT_TRUE(Journals(state()).empty());
}

// The finished save's bytes were never synced by it: they go to disk before
// its journal goes, and a journal whose file cannot be synced stays.
TEST_F(JournalTest, AFinishedSaveIsSyncedBeforeItsJournalGoes)
{
    killPartWay();
    dir.writeFile("Save.001", fresh);
    std::vector<test::OsCall> calls;
    {
        test::FaultyOs os;
        std::string notice;
        ASSERT_TRUE(RecoverBeforeLoad("Save.001", notice).ok);
        calls = os.calls();
    }
    EXPECT_TRUE(Journals(state()).empty());
    const auto sync = std::find(calls.begin(), calls.end(), test::OsCall::Sync);
    const auto unlink = std::find(calls.begin(), calls.end(), test::OsCall::Unlink);
    ASSERT_NE(unlink, calls.end());
    EXPECT_LT(sync, unlink) << "the journal was removed before the file was synced";

    dir.writeFile("Save.001", loaded);
    killPartWay();
    dir.writeFile("Save.001", fresh);
    {
        test::FaultyOs os({static_cast<std::size_t>(sync - calls.begin()) + 1, test::FaultKind::Fail, EIO});
        std::string notice;
        EXPECT_FALSE(RecoverBeforeLoad("Save.001", notice).ok);
        ASSERT_TRUE(os.fired());
    }
    EXPECT_EQ(Journals(state()).size(), 1u);
    EXPECT_EQ(dir.readFile("Save.001"), fresh);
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
        ASSERT_TRUE(RecoverBeforeLoad("Save.001", notice).ok);
        EXPECT_TRUE(ApplyEveryJournal().empty());
        EXPECT_EQ(notice, "");
        EXPECT_EQ(dir.readFile("Save.001"), mixed);
        EXPECT_EQ(Journals(state()).size(), 1u);
    }
    std::string notice;
    ASSERT_TRUE(RecoverBeforeLoad("Save.001", notice).ok);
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

// Nothing is put back: the file keeps what the killed save left, the journal
// is kept aside, and the player is told where, once.
TEST_P(DamagedJournalTest, IsNeverAppliedAndIsKeptAndSaid)
{
    killPartWay();
    const Bytes mixed = dir.readFile("Save.001");
    dir.writeFile("Other.001", mixed);
    const Bytes damaged = [&] {
        GetParam().apply(Journals(state()).at(0), dir.path() / "Other.001");
        return ReadBytes(Journals(state()).at(0));
    }();
    std::string said;
    for (const char* name : {"Save.001", "Other.001"}) {
        std::string notice;
        ASSERT_TRUE(RecoverBeforeLoad(name, notice).ok);
        said += notice;
        EXPECT_EQ(dir.readFile(name), mixed) << name;
    }
    EXPECT_TRUE(ApplyEveryJournal().empty());
    EXPECT_TRUE(Journals(state()).empty());
    ASSERT_EQ(Kept(state()).size(), 1u);
    EXPECT_EQ(ReadBytes(Kept(state())[0]), damaged);
    EXPECT_NE(said.find(": 지난번 저장이 끝나지 않았을 수 있는데, 그 되돌리기 기록이 손상되어 쓰지 않았습니다. 파일에 "
                        "끝나지 않은 저장의 일부가 남아 있을 수 있습니다. 손상된 기록은 " +
                        Kept(state())[0].string() + "에 남겨 두었습니다."),
              std::string::npos)
        << said;
    EXPECT_EQ(dir.readFile("Save.001"), mixed);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedJournalTest,
    ::testing::Values(
        Damage{"OneOldByte", [](const fs::path& j, const fs::path&) { FlipByte(j, fs::file_size(j) - 60); }},
        Damage{"TheFileSize", [](const fs::path& j, const fs::path&) { FlipByte(j, 16 + 3 * 8); }},
        Damage{"TheSum", [](const fs::path& j, const fs::path&) { FlipByte(j, fs::file_size(j) - 1); }},
        Damage{"CutShort", [](const fs::path& j, const fs::path&) { fs::resize_file(j, fs::file_size(j) - 9); }},
        Damage{"CutByOneByte", [](const fs::path& j, const fs::path&) { fs::resize_file(j, fs::file_size(j) - 1); }},
        Damage{"OnlyItsHead", [](const fs::path& j, const fs::path&) { fs::resize_file(j, 12); }},
        Damage{"NotMarkedReady", [](const fs::path& j, const fs::path&) { FlipByte(j, 8); }},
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

// Written over by another program since, at another size: the old bytes
// would not fit, so they are not put back, and the journal is kept aside.
TEST_F(JournalTest, AJournalOfAFileChangedSinceIsKeptAside)
{
    killPartWay();
    const Bytes theirs = test::RandomBytes(kSize + 10, 9);
    dir.writeFile("Save.001", theirs);
    std::string notice;
    ASSERT_TRUE(RecoverBeforeLoad("Save.001", notice).ok);
    ASSERT_EQ(Kept(state()).size(), 1u);
    EXPECT_EQ(notice,
              "Save.001: 지난번 저장이 끝나지 않았습니다. 그 뒤에 다른 프로그램이 파일을 바꿔서 되돌리지 "
              "않았습니다. 되돌리기 기록은 " +
                  Kept(state())[0].string() + "에 남겨 두었습니다.");
    EXPECT_EQ(dir.readFile("Save.001"), theirs);
    EXPECT_TRUE(Journals(state()).empty());
}

// The game rewrote the save in place after the kill, at the same size: the
// old bytes would make a file nobody wrote. Each way another program's bytes
// can show: outside the ranges, inside them, or a whole other save.
struct Rewrite {
    const char* label;
    void (*apply)(Bytes& file);
};

void PrintTo(const Rewrite& rewrite, std::ostream* out)
{
    *out << rewrite.label;
}

class RewrittenAfterTheKillTest : public JournalTest, public ::testing::WithParamInterface<Rewrite> {};

TEST_P(RewrittenAfterTheKillTest, IsNotPutBackAndTheJournalIsKept)
{
    killPartWay();
    Bytes theirs = dir.readFile("Save.001");
    GetParam().apply(theirs);
    dir.writeFile("Save.001", theirs);
    std::string notice;
    ASSERT_TRUE(RecoverBeforeLoad("Save.001", notice).ok);
    EXPECT_NE(notice.find("그 뒤에 다른 프로그램이 파일을 바꿔서 되돌리지 않았습니다."), std::string::npos) << notice;
    EXPECT_EQ(dir.readFile("Save.001"), theirs);
    EXPECT_TRUE(Journals(state()).empty());
    EXPECT_EQ(Kept(state()).size(), 1u);
    // A clean save of the file afterwards drops what was kept for it.
    EXPECT_TRUE(RewriteOrCreateFile("Save.001", RequestOf(fresh, theirs, MakerOf(fresh))).status.ok);
    EXPECT_TRUE(Kept(state()).empty());
}

INSTANTIATE_TEST_SUITE_P(Rewrites, RewrittenAfterTheKillTest,
                         ::testing::Values(Rewrite{"OneByteOutsideTheRanges", [](Bytes& b) { b[400] ^= 1; }},
                                           Rewrite{"TheLastByte", [](Bytes& b) { b.back() ^= 1; }},
                                           Rewrite{"ARangeByteNeitherOldNorNew",
                                                   [](Bytes& b) { b[15] = static_cast<std::uint8_t>(~b[15] ^ 0x11); }},
                                           Rewrite{"AnotherWholeSave",
                                                   [](Bytes& b) { b = test::RandomBytes(kSize, 10); }}),
                         [](const auto& info) { return std::string(info.param.label); });

// Kept aside twice for the same file: both kept, under two names, in a folder
// of the owner's own, the moves synced.
TEST_F(JournalTest, EachJournalKeptAsideStaysAndIsSynced)
{
    std::vector<test::OsCall> calls;
    for (int round = 0; round < 2; ++round) {
        dir.writeFile("Save.001", loaded);
        killPartWay();
        fs::resize_file(Journals(state()).at(0), 40);
        std::string notice;
        test::FaultyOs os;
        ASSERT_TRUE(RecoverBeforeLoad("Save.001", notice).ok);
        calls = os.calls();
        EXPECT_NE(notice.find("/kept/"), std::string::npos) << notice;
        EXPECT_EQ(Kept(state()).size(), static_cast<std::size_t>(round) + 1);
        struct stat st {};
        ASSERT_EQ(::stat((test::StateFolder::journals(state()) / "kept").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << round;
    }
    EXPECT_EQ(Kept(state()).size(), 2u);
    EXPECT_TRUE(Journals(state()).empty());
    const auto rename = std::find(calls.begin(), calls.end(), test::OsCall::Rename);
    ASSERT_NE(rename, calls.end());
    EXPECT_GE(std::count(rename, calls.end(), test::OsCall::SyncFolder), 2) << "both folders";
}

// At start: a damaged journal is kept aside and said; one whose file is gone
// stays where it is, said, and a load of the file under any name takes it up.
TEST_F(JournalTest, AtStartJournalsNotAppliedAreKeptAndSaid)
{
    killPartWay();
    const Bytes mixed = dir.readFile("Save.001");
    fs::resize_file(Journals(state())[0], 40);
    const std::vector<std::string> damaged = ApplyEveryJournal();
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_NE(damaged[0].find("손상된 기록은 " + test::StateFolder::journals(state()).string() + "/kept/"),
              std::string::npos)
        << damaged[0];
    EXPECT_TRUE(Journals(state()).empty());
    EXPECT_EQ(Kept(state()).size(), 1u);
    EXPECT_EQ(dir.readFile("Save.001"), mixed);

    dir.writeFile("Save.001", loaded);
    killPartWay();
    const fs::path journal = Journals(state()).at(0);
    fs::create_directory(dir.path() / "moved");
    fs::rename(dir.path() / "Save.001", dir.path() / "moved" / "Renamed.001");
    for (int start = 0; start < 2; ++start) {
        const std::vector<std::string> notices = ApplyEveryJournal();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0],
                  (dir.path() / "Save.001").string() +
                      ": 지난번 저장이 끝나지 않았는데, 그 파일을 찾지 못했습니다. 되돌리기 기록은 " +
                      journal.string() + "에 남겨 두었고, 그 파일을 다시 불러오면 저장하기 전의 내용으로 되돌립니다.");
        EXPECT_EQ(Journals(state()), std::vector<fs::path>{journal});
    }
    std::string notice;
    ASSERT_TRUE(RecoverBeforeLoad("moved/Renamed.001", notice).ok);
    EXPECT_NE(notice.find("파일은 저장하기 전의 내용 그대로입니다."), std::string::npos) << notice;
    EXPECT_EQ(dir.readFile("moved/Renamed.001"), loaded);
    EXPECT_TRUE(Journals(state()).empty());
}

// A restore opened a journal just as its save removed it, and another save
// of the same file made a journal under the same name and holds it: the
// restore's lock is on the old file, so it leaves the new journal and the
// file alone.
TEST_F(JournalTest, ARestoreLeavesAJournalMadeAgainUnderTheSameName)
{
    killPartWay();
    const Bytes mixed = dir.readFile("Save.001");
    const fs::path journal = Journals(state()).at(0);
    const Bytes kept = ReadBytes(journal);
    std::vector<test::OsCall> calls;
    {
        test::FaultyOs os;
        ASSERT_EQ(ApplyEveryJournal().size(), 1u);
        calls = os.calls();
    }
    dir.writeFile("Save.001", mixed);
    std::ofstream(journal, std::ios::binary)
        .write(reinterpret_cast<const char*>(kept.data()), static_cast<std::streamsize>(kept.size()));
    const auto lock = std::find(calls.begin(), calls.end(), test::OsCall::Lock);
    ASSERT_NE(lock, calls.end());
    os::File theirs;
    std::vector<std::string> notices;
    {
        test::FaultyOs os({static_cast<std::size_t>(lock - calls.begin()) + 1, test::FaultKind::Before, 0, [&] {
                               fs::rename(journal, dir.path() / "removed.journal");
                               fs::copy_file(dir.path() / "removed.journal", journal);
                               ASSERT_EQ(theirs.openForReading(journal), 0);
                               ASSERT_EQ(theirs.tryLock(), 0);
                           }});
        notices = ApplyEveryJournal();
        EXPECT_TRUE(os.fired());
    }
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(dir.readFile("Save.001"), mixed);
    EXPECT_EQ(ReadBytes(journal), kept);
    EXPECT_TRUE(Kept(state()).empty());
}

// At start: the file is gone and another one is under its name (the game
// saved by writing a new file and renaming it): the old bytes would make a
// file nobody wrote, so the journal is kept aside and said.
TEST_F(JournalTest, AtStartAJournalOfAFileReplacedSinceIsKeptAside)
{
    killPartWay();
    const Bytes theirs = test::RandomBytes(kSize, 11);
    fs::remove(dir.path() / "Save.001");
    dir.writeFile("Save.001", theirs);
    const std::vector<std::string> notices = ApplyEveryJournal();
    ASSERT_EQ(notices.size(), 1u);
    ASSERT_EQ(Kept(state()).size(), 1u);
    EXPECT_EQ(notices[0],
              (dir.path() / "Save.001").string() +
                  ": 지난번 저장이 끝나지 않았습니다. 그 뒤에 다른 프로그램이 파일을 바꿔서 되돌리지 "
                  "않았습니다. 되돌리기 기록은 " +
                  Kept(state())[0].string() + "에 남겨 두었습니다.");
    EXPECT_EQ(dir.readFile("Save.001"), theirs);
    EXPECT_TRUE(Journals(state()).empty());
}

// Renamed in its own folder, or one of two hard links removed: the start
// finds the file by its identity and puts it back.
TEST_F(JournalTest, AtStartAFileRenamedInItsFolderIsFoundAndPutBack)
{
    for (const bool hardLink : {false, true}) {
        dir.writeFile("Save.001", loaded);
        killPartWay();
        if (hardLink) {
            fs::create_hard_link(dir.path() / "Save.001", dir.path() / "Save.002");
            fs::remove(dir.path() / "Save.001");
        } else {
            fs::rename(dir.path() / "Save.001", dir.path() / "Save.002");
        }
        const std::vector<std::string> notices = ApplyEveryJournal();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find((dir.path() / "Save.002").string() + ": 지난번 저장이 끝나지 않았습니다. 중간까지"),
                  std::string::npos)
            << notices[0];
        EXPECT_EQ(dir.readFile("Save.002"), loaded);
        EXPECT_TRUE(Journals(state()).empty());
        fs::remove(dir.path() / "Save.002");
    }
}

// Not a journal of ours, whatever its name: never opened as one, never removed.
TEST_F(JournalTest, APipeNamedLikeAJournalIsLeftAlone)
{
    os::FileId id;
    ASSERT_EQ(os::IdentityOfPath(dir.path() / "Save.001", id), 0);
    const fs::path folder = test::StateFolder::journals(state());
    fs::create_directories(folder);
    const fs::path pipe = folder / (Hex(id.device) + "-" + Hex(id.file) + "-" + Hex(id.birth) + ".journal");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string notice;
    ASSERT_TRUE(RecoverBeforeLoad("Save.001", notice).ok);
    EXPECT_TRUE(ApplyEveryJournal().empty());
    EXPECT_EQ(notice, "");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(dir.readFile("Save.001"), loaded);
}

// The state folder may be another program's or have been made by hand: the
// old bytes of a save are the owner's alone all the same.
TEST_F(JournalTest, AJournalIsReadByItsOwnerOnlyWhateverTheFolder)
{
    fs::create_directories(test::StateFolder::journals(state()));
    fs::permissions(test::StateFolder::journals(state()), fs::perms(0755));
    const mode_t mask = ::umask(0);
    killPartWay();
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(Journals(state()).at(0).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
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
        ASSERT_EQ(ApplyEveryJournal().size(), 1u);
        calls = os.calls();
    }
    // Both back as they were, the file under its own inode.
    dir.writeFile("Save.001", mixed);
    std::ofstream(journal, std::ios::binary)
        .write(reinterpret_cast<const char*>(kept.data()), static_cast<std::streamsize>(kept.size()));
    // The save's own file is opened after the journal was read through once.
    const auto looked = std::find(calls.begin(), calls.end(), test::OsCall::Read);
    const auto open = std::find(looked, calls.end(), test::OsCall::Open);
    ASSERT_NE(open, calls.end());
    std::vector<std::string> notices;
    {
        test::FaultyOs os({static_cast<std::size_t>(open - calls.begin()) + 1, test::FaultKind::Fail, EIO});
        notices = ApplyEveryJournal();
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
    EXPECT_NE(result.status.message.find("끝나지 않은 다른 저장의 되돌리기 기록이 남아 있습니다. 파일을 다시 불러온 뒤 "
                                         "저장해 주세요."),
              std::string::npos)
        << result.status.message;
    // Said by the command line too, which has no "다시 읽기".
    EXPECT_EQ(result.status.message.find("다시 읽기"), std::string::npos) << result.status.message;
    EXPECT_EQ(dir.readFile("Save.001"), loaded);
    EXPECT_EQ(Journals(state()).size(), 1u) << "theirs stays";
}

// Another program writes into the file while this save compares it, after
// the comparison read those bytes: into a range this save changes, or
// elsewhere. Neither write is lost, and no mixture of the two saves stays.
struct WriteDuring {
    const char* label;
    std::size_t at;
    const char* done;
};

void PrintTo(const WriteDuring& write, std::ostream* out)
{
    *out << write.label;
}

class WrittenDuringTheSaveTest : public JournalTest, public ::testing::WithParamInterface<WriteDuring> {};

TEST_P(WrittenDuringTheSaveTest, IsNoticedAndTheirBytesStay)
{
    std::vector<test::OsCall> calls;
    {
        test::FaultyOs os;
        ASSERT_TRUE(RewriteOrCreateFile("Save.001", RequestOf(fresh, loaded, MakerOf(fresh))).status.ok);
        calls = os.calls();
    }
    dir.writeFile("Save.001", loaded);
    // The journal's lock: the comparison has read the whole file by then.
    const auto lock = std::find(calls.begin(), calls.end(), test::OsCall::Lock);
    ASSERT_NE(lock, calls.end());
    Bytes theirs = loaded;
    theirs[GetParam().at] ^= 0x80;
    const fs::path file = dir.path() / "Save.001";
    WriteResult result;
    {
        test::FaultyOs os({static_cast<std::size_t>(lock - calls.begin()) + 1, test::FaultKind::Before, 0, [&] {
                               std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
                               out.seekp(static_cast<std::streamoff>(GetParam().at));
                               out.put(static_cast<char>(theirs[GetParam().at]));
                           }});
        result = RewriteOrCreateFile("Save.001", RequestOf(fresh, loaded, MakerOf(fresh)));
        EXPECT_TRUE(os.fired());
    }
    EXPECT_FALSE(result.status.ok);
    EXPECT_EQ(result.status.kind, StatusKind::ChangedOnDisk);
    EXPECT_EQ(result.status.message,
              std::string("Save.001 파일을 저장할 수 없습니다: 저장하는 동안 다른 프로그램이 "
                          "파일을 바꿨습니다. ") +
                  GetParam().done + " 편집한 내용은 저장되지 않았습니다.");
    EXPECT_EQ(dir.readFile("Save.001"), theirs);
    EXPECT_TRUE(Journals(state()).empty());
}

INSTANTIATE_TEST_SUITE_P(Writes, WrittenDuringTheSaveTest,
                         ::testing::Values(WriteDuring{"IntoARangeOfThisSave", 12, "아무것도 쓰지 않았습니다."},
                                           WriteDuring{"Elsewhere", 400, "이 저장이 쓴 부분은 되돌렸습니다."},
                                           WriteDuring{"TheLastByte", kSize - 1, "이 저장이 쓴 부분은 되돌렸습니다."}),
                         [](const auto& info) { return std::string(info.param.label); });

// Another start's restore took the empty journal between its create and its
// lock, and removed it: the save makes it again and goes through.
TEST_F(JournalTest, AJournalRemovedBeforeItsLockIsMadeAgain)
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
    test::Fault remove{static_cast<std::size_t>(lock - calls.begin()) + 1, test::FaultKind::Before, 0,
                       [&] { fs::remove(Journals(state()).at(0)); }};
    WriteResult result;
    {
        test::FaultyOs os(remove);
        result = RewriteOrCreateFile("Save.001", RequestOf(fresh, loaded, MakerOf(fresh)));
        EXPECT_TRUE(os.fired());
    }
    EXPECT_TRUE(result.status.ok) << result.status.message;
    EXPECT_EQ(dir.readFile("Save.001"), fresh);
    EXPECT_TRUE(Journals(state()).empty());
}

// A journal of a save killed before its journal was whole: the save wrote
// nothing, so there is nothing to say and nothing to keep.
TEST_F(JournalTest, AJournalCutOffBeforeItWasWholeIsRemovedUnsaid)
{
    // Counted with the state folder made, as it is in the child.
    ASSERT_TRUE(RewriteOrCreateFile("Save.001", RequestOf(fresh, loaded, MakerOf(fresh))).status.ok);
    dir.writeFile("Save.001", loaded);
    std::vector<test::OsCall> calls;
    {
        test::FaultyOs os;
        ASSERT_TRUE(RewriteOrCreateFile("Save.001", RequestOf(fresh, loaded, MakerOf(fresh))).status.ok);
        calls = os.calls();
    }
    dir.writeFile("Save.001", loaded);
    // Killed at the journal's first sync: all of it written, not yet marked.
    const auto sync = std::find(calls.begin(), calls.end(), test::OsCall::Sync);
    ASSERT_NE(sync, calls.end());
    const auto at = static_cast<std::size_t>(sync - calls.begin()) + 1;
    const test::ChildEnd end = test::RunInChild([&] {
        test::FaultyOs os({at, test::FaultKind::Before, 0, [] { std::raise(SIGKILL); }});
        (void)RewriteOrCreateFile("Save.001", RequestOf(fresh, loaded, MakerOf(fresh)));
        return std::string("not killed");
    });
    ASSERT_EQ(end.signal, SIGKILL) << end.report;
    ASSERT_EQ(Journals(state()).size(), 1u);
    const Bytes unfinished = ReadBytes(Journals(state())[0]);
    std::string notice;
    ASSERT_TRUE(RecoverBeforeLoad("Save.001", notice).ok);
    EXPECT_EQ(notice, "");
    EXPECT_TRUE(Journals(state()).empty());
    EXPECT_TRUE(Kept(state()).empty());
    EXPECT_EQ(dir.readFile("Save.001"), loaded);
    // At start the same.
    const fs::path journal = test::StateFolder::journals(state()) / "unfinished.journal";
    std::ofstream(journal, std::ios::binary)
        .write(reinterpret_cast<const char*>(unfinished.data()), static_cast<std::streamsize>(unfinished.size()));
    EXPECT_TRUE(ApplyEveryJournal().empty());
    EXPECT_TRUE(Journals(state()).empty());
    EXPECT_TRUE(Kept(state()).empty());
}

// No folder to keep the old bytes in: the message says which variables.
TEST_F(JournalTest, WithoutAStateFolderTheMessageNamesWhatIsMissing)
{
    const char* home = std::getenv("HOME");
    const std::string keptHome = home != nullptr ? home : "";
    ::unsetenv("HOME");
    ::unsetenv("XDG_STATE_HOME");
    const WriteResult result = RewriteOrCreateFile("Save.001", RequestOf(fresh, loaded, MakerOf(fresh)));
    ::setenv("HOME", keptHome.c_str(), 1);
    EXPECT_FALSE(result.status.ok);
    EXPECT_EQ(result.status.message,
              "Save.001 파일을 저장할 수 없습니다: 저장이 중간에 끊길 때 되돌릴 기록을 남길 폴더가 없습니다: 환경 "
              "변수 HOME, XDG_STATE_HOME에 절대 경로가 설정되어 있지 않습니다. 파일은 바꾸지 않았습니다.");
    EXPECT_EQ(dir.readFile("Save.001"), loaded);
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
