// The versions of a save: every write over a save keeps exactly the bytes it
// replaces, in the user's data folder; a save that changes nothing keeps
// none; the limits remove the oldest; a version that cannot be kept stops the
// save before its first byte; a restore gives the kept bytes back whole and
// keeps what it replaced.

#include "savedata/SaveVersions.h"
#include "savedata/SaveFile.h"

#include "fileio/FileWrite.h"
#include "fileio/GamePath.h"
#include "fileio/Journal.h"
#include "fileio/Sha256.h"
#include "fileio/Versions.h"
#include "savedata/SaveFormat.h"

#include "support/DataFolder.h"
#include "support/SaveBytes.h"
#include "support/StateFolder.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#ifdef __linux__
#include "support/ChildProcess.h"
#include "support/FaultyOs.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace karben {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// Two characters and three items: a preview with names, money and items.
const test::SaveShape kShape{3, 2, {0, 1}};

std::vector<fs::path> VersionFiles()
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(VersionsFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file()) {
            files.push_back(it->path());
        }
    }
    return files;
}

// What the game folder holds besides the test's own state and data folders.
std::set<std::string> GameFolderEntries()
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
        names.insert(entry.path().filename().string());
    }
    names.erase("state");
    names.erase("data");
    return names;
}

class SaveVersionsTest : public ::testing::Test {
protected:
    SaveVersionsTest() : m_state(dir.path() / "state"), m_data(dir.path() / "data")
    {
        original = test::BuildSave(kShape, 30);
        const test::SaveOffsets offsets = test::OffsetsOf(kShape);
        test::PutBytes(original, offsets.characters[0].name, std::string("Ari") + std::string(37, '\0'));
        test::PutBytes(original, offsets.characters[1].name, std::string(40, '\0'));
        test::PutInt32(original, 97, 1500);
        dir.writeFile("Save.001", original);
        EXPECT_TRUE(ParseInto(original, loaded));
    }

    static bool ParseInto(const Bytes& bytes, SaveGame& game)
    {
        ParseResult parsed = ParseSaveGame(bytes, "Save.001");
        game = std::move(parsed.game);
        return parsed.status.ok;
    }

    // The loaded model with its money set to `money`.
    [[nodiscard]] SaveGame WithMoney(std::int32_t money) const
    {
        SaveGame game = loaded;
        game.Header.Money = money;
        return game;
    }

    [[nodiscard]] std::vector<VersionRecord> Versions() const
    {
        Status status;
        std::vector<VersionRecord> versions = VersionsOfSave("Save.001", status);
        EXPECT_TRUE(status.ok) << status.message;
        return versions;
    }

    [[nodiscard]] static Bytes ContentOf(const VersionRecord& version)
    {
        Bytes content;
        const Status read = ReadVersionContent("Save.001", version, content);
        EXPECT_TRUE(read.ok) << read.message;
        return content;
    }

    test::TempGameDir dir;
    test::StateFolder m_state;
    test::DataFolder m_data;
    Bytes original;
    SaveGame loaded;
};

TEST_F(SaveVersionsTest, ASaveKeepsTheBytesItReplacesOnceAndASecondSaveWithoutChangesNone)
{
    const SaveGame edited = WithMoney(7);
    ASSERT_TRUE(WriteSaveStep("Save.001", edited, loaded).status.ok);
    std::vector<VersionRecord> versions = Versions();
    ASSERT_EQ(versions.size(), 1u);
    const VersionRecord& kept = versions[0];
    EXPECT_EQ(kept.number, 1u);
    EXPECT_EQ(ContentOf(kept), original);
    EXPECT_EQ(kept.size, original.size());
    EXPECT_EQ(Sha256Text(kept.sha256), Sha256Hex(original));
    EXPECT_EQ(PathFromUtf8(kept.savePath), fs::current_path() / "Save.001");
    EXPECT_EQ(kept.preview, "Ari, (이름 없음) · 소지금 1,500 · 아이템 3개");
    EXPECT_NEAR(static_cast<double>(kept.keptAt),
                static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count()),
                60'000.0);
    // Never in the game folder.
    EXPECT_EQ(GameFolderEntries(), std::set<std::string>{"Save.001"});

    // Saved again with nothing changed, and the same model written back.
    ASSERT_TRUE(WriteSaveStep("Save.001", edited, edited).status.ok);
    EXPECT_EQ(Versions().size(), 1u);
    // A new edit keeps the bytes of the first save, the newest first.
    ASSERT_TRUE(WriteSaveStep("Save.001", WithMoney(8), edited).status.ok);
    versions = Versions();
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0].number, 2u);
    EXPECT_EQ(ContentOf(versions[0]), SerializeSaveGame(edited));
    EXPECT_EQ(ContentOf(versions[1]), original);
}

TEST_F(SaveVersionsTest, ACreatedFileReplacesNothingAndKeepsNone)
{
    fs::remove("Save.001");
    ASSERT_TRUE(WriteSaveStep("Save.001", WithMoney(7), loaded).status.ok);
    EXPECT_TRUE(VersionFiles().empty());
}

TEST_F(SaveVersionsTest, TheWholeFileIsKeptWithTheBytesAfterTheLayout)
{
    Bytes longer = original;
    longer.insert(longer.end(), {1, 2, 3, 4, 5});
    dir.writeFile("Save.001", longer);
    ASSERT_TRUE(WriteSaveStep("Save.001", WithMoney(7), loaded).status.ok);
    ASSERT_EQ(Versions().size(), 1u);
    EXPECT_EQ(ContentOf(Versions()[0]), longer);
}

// Past the preview's 4 MB a save's version is copied a chunk at a time: the
// same bytes, the same digest, named by its size, and not kept twice.
TEST_F(SaveVersionsTest, ALargeSaveIsKeptWholeAndOnce)
{
    Bytes large = test::BuildSave({600'000, 1, {0}}, 31);
    large.insert(large.end(), {9, 8, 7});
    dir.writeFile("Save.001", large);
    ASSERT_TRUE(ParseInto(large, loaded));
    ASSERT_TRUE(WriteSaveStep("Save.001", WithMoney(7), loaded).status.ok);
    std::vector<VersionRecord> versions = Versions();
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(ContentOf(versions[0]), large);
    EXPECT_EQ(Sha256Text(versions[0].sha256), Sha256Hex(large));
    EXPECT_EQ(versions[0].preview, "큰 파일 4,800,790바이트");

    // Kept again as it is now: once, and not again while the newest holds it.
    const fs::path path = fs::current_path() / "Save.001";
    os::File file;
    ASSERT_EQ(file.openForRewrite(path), 0);
    const VersionHook keep = VersionKeeper("Save.001");
    ASSERT_TRUE(keep(file, path).ok);
    ASSERT_TRUE(keep(file, path).ok);
    versions = Versions();
    ASSERT_EQ(versions.size(), 2u);
    Bytes now = large;
    test::PutInt32(now, 97, 7);
    EXPECT_EQ(ContentOf(versions[0]), now);
}

TEST_F(SaveVersionsTest, TheGamesOwnBytesAreKeptWhenThePlayerWritesOverThem)
{
    SaveGame game = WithMoney(99);
    const Bytes gameBytes = SerializeSaveGame(game);
    dir.writeFile("Save.001", gameBytes);
    const WriteStepResult refused = WriteSaveStep("Save.001", WithMoney(7), loaded);
    ASSERT_TRUE(refused.changedOnDisk);
    EXPECT_TRUE(VersionFiles().empty());
    ASSERT_TRUE(WriteSaveStep("Save.001", WithMoney(7), loaded, IfChangedOnDisk::Overwrite).status.ok);
    ASSERT_EQ(Versions().size(), 1u);
    EXPECT_EQ(ContentOf(Versions()[0]), gameBytes);
}

TEST_F(SaveVersionsTest, WithoutAVersionNothingIsKept)
{
    ASSERT_TRUE(
        WriteSaveStep("Save.001", WithMoney(7), loaded, IfChangedOnDisk::Refuse, std::nullopt, VersionPolicy::Skip)
            .status.ok);
    EXPECT_TRUE(VersionFiles().empty());
}

TEST_F(SaveVersionsTest, ContentEqualToTheNewestIsNotKeptTwice)
{
    bool kept = false;
    ASSERT_TRUE(KeepVersion("Save.001", "Save.001", original, "a", kept).ok);
    EXPECT_TRUE(kept);
    ASSERT_TRUE(KeepVersion("Save.001", "Save.001", original, "a", kept).ok);
    EXPECT_FALSE(kept);
    const Bytes other = test::RandomBytes(50, 1);
    ASSERT_TRUE(KeepVersion("Save.001", "Save.001", other, "b", kept).ok);
    ASSERT_TRUE(KeepVersion("Save.001", "Save.001", original, "a", kept).ok);
    EXPECT_TRUE(kept) << "equal to an older one only";
    EXPECT_EQ(Versions().size(), 3u);
}

TEST_F(SaveVersionsTest, TheNewestThirtyOfASaveStay)
{
    bool kept = false;
    for (std::uint32_t k = 0; k < kVersionsPerSave + 3; ++k) {
        ASSERT_TRUE(KeepVersion("Save.001", "Save.001", test::RandomBytes(20, k), "", kept).ok);
    }
    // Another save's versions are not counted with these.
    ASSERT_TRUE(KeepVersion("Save.002", "Save.002", original, "", kept).ok);
    const std::vector<VersionRecord> versions = Versions();
    ASSERT_EQ(versions.size(), kVersionsPerSave);
    EXPECT_EQ(versions.front().number, kVersionsPerSave + 3);
    EXPECT_EQ(versions.back().number, 4u);
    EXPECT_EQ(ContentOf(versions.back()), test::RandomBytes(20, 3));
    EXPECT_EQ(VersionFiles().size(), kVersionsPerSave + 1);
}

#ifdef __linux__

// Versions of other saves, planted as sparse files of the right names, in
// folders of their own and out of order: the total counts their sizes, and
// the oldest go first.
TEST_F(SaveVersionsTest, AllVersionsTogetherStayUnderTheTotalOldestFirst)
{
    bool kept = false;
    ASSERT_TRUE(KeepVersion("Save.001", "Save.001", original, "", kept).ok);
    // Eight of 40 MB, kept at 8, 3, 6, 1, 7, 2, 5 and 4 seconds.
    const std::vector<int> seconds = {8, 3, 6, 1, 7, 2, 5, 4};
    std::vector<fs::path> planted;
    for (std::size_t k = 0; k < seconds.size(); ++k) {
        const fs::path folder = VersionsFolder() / ("other" + std::to_string(k % 3));
        fs::create_directories(folder);
        planted.push_back(
            folder / ("0000000" + std::to_string(k + 1) + "-00000000000" + std::to_string(seconds[k]) + "000.version"));
        std::ofstream(planted.back()).close();
        fs::resize_file(planted.back(), 40 << 20);
    }
    ASSERT_TRUE(KeepVersion("Save.001", "Save.001", test::RandomBytes(30, 2), "", kept).ok);
    // 320 MB and a little: the two oldest go, whichever saves they are of.
    for (std::size_t k = 0; k < seconds.size(); ++k) {
        EXPECT_EQ(fs::exists(planted[k]), seconds[k] > 2) << seconds[k];
    }
    EXPECT_EQ(Versions().size(), 2u);
}

TEST(VersionsFolderTest, FallsBackToTheHomeFolder)
{
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string kept = data != nullptr ? data : "";
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(VersionsFolder(), fs::path(std::getenv("HOME")) / ".local" / "share" / "karben" / "versions");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(VersionsFolder(), fs::path(std::getenv("HOME")) / ".local" / "share" / "karben" / "versions");
    const std::string home = std::getenv("HOME");
    ::setenv("HOME", "relative/home", 1);
    EXPECT_EQ(VersionsFolder(), fs::path());
    ::setenv("HOME", home.c_str(), 1);
    if (data != nullptr) {
        ::setenv("XDG_DATA_HOME", kept.c_str(), 1);
    }
}

// Each folder made for the versions reaches the disk with its entry, and the
// version's name after it.
TEST_F(SaveVersionsTest, NewFoldersAndTheVersionsNameAreSynced)
{
    std::vector<test::OsCall> calls;
    {
        test::FaultyOs os;
        bool kept = false;
        ASSERT_TRUE(KeepVersion("Save.001", "Save.001", original, "", kept).ok);
        calls = os.calls();
    }
    // karben, versions and the save's own folder, then the version.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), test::OsCall::SyncFolder), 4);
}

unsigned long GoneProcess()
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return static_cast<unsigned long>(child);
}

// What a killed keep or restore left is removed by the next one.
TEST_F(SaveVersionsTest, LeftoversOfAKilledRunAreRemoved)
{
    bool kept = false;
    ASSERT_TRUE(KeepVersion("Save.001", "Save.001", original, "", kept).ok);
    const fs::path folder = Versions().at(0).file.parent_path();
    const std::string gone = std::to_string(GoneProcess());
    const fs::path version = folder / (".version." + gone + "-1.tmp");
    const fs::path save = ".Save.001." + gone + "-1.tmp";
    std::ofstream(version).close();
    std::ofstream(save).close();
    ASSERT_TRUE(KeepVersion("Save.001", "Save.001", test::RandomBytes(10, 1), "", kept).ok);
    EXPECT_FALSE(fs::exists(version));
    ASSERT_TRUE(RestoreVersionStep("Save.001", 1).status.ok);
    EXPECT_FALSE(fs::exists(save));
}

// A restore over a file too large to keep stops before anything changes,
// and says the version is what failed, so that the player may go on without.
TEST_F(SaveVersionsTest, ARestoreThatCannotKeepTheFileSaysSo)
{
    ASSERT_TRUE(WriteSaveStep("Save.001", WithMoney(7), loaded).status.ok);
    fs::resize_file("Save.001", kVersionsTotalBytes + 1);
    RestoreStepResult restored = RestoreVersionStep("Save.001", 1);
    EXPECT_FALSE(restored.status.ok);
    EXPECT_TRUE(restored.versionFailed);
    EXPECT_EQ(fs::file_size("Save.001"), kVersionsTotalBytes + 1);
    restored = RestoreVersionStep("Save.001", 1, VersionPolicy::Skip);
    ASSERT_TRUE(restored.status.ok) << restored.status.message;
    EXPECT_TRUE(restored.notice.empty());
    EXPECT_EQ(dir.readFile("Save.001"), original);
}

// A file larger than a version can be is refused from its size, before a
// byte of it is read: the layout, then a sparse tail.
TEST_F(SaveVersionsTest, AFileTooLargeToKeepStopsTheSaveBeforeItsFirstByte)
{
    fs::resize_file("Save.001", kVersionsTotalBytes + 1);
    const WriteStepResult written = WriteSaveStep("Save.001", WithMoney(7), loaded);
    ASSERT_FALSE(written.status.ok);
    EXPECT_TRUE(written.versionFailed);
    EXPECT_EQ(written.status.message,
              "Save.001 파일을 저장할 수 없습니다: 파일이 268435457바이트라서 이전 버전으로 남길 수 "
              "있는 크기(256MB)를 넘습니다. 파일은 바꾸지 않았습니다.");
    Bytes head(original.size());
    std::ifstream("Save.001", std::ios::binary).read(reinterpret_cast<char*>(head.data()), head.size());
    EXPECT_EQ(head, original);
    EXPECT_TRUE(VersionFiles().empty());
    EXPECT_TRUE(fs::is_empty(JournalFolder()) || !fs::exists(JournalFolder()));
    // Without a version the player can still save.
    EXPECT_TRUE(
        WriteSaveStep("Save.001", WithMoney(7), loaded, IfChangedOnDisk::Refuse, std::nullopt, VersionPolicy::Skip)
            .status.ok);
}

TEST_F(SaveVersionsTest, VersionsAreTheOwnersAlone)
{
    ASSERT_TRUE(WriteSaveStep("Save.001", WithMoney(7), loaded).status.ok);
    const std::vector<fs::path> files = VersionFiles();
    ASSERT_EQ(files.size(), 1u);
    struct stat st {};
    for (const fs::path& folder : {VersionsFolder(), files[0].parent_path()}) {
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    ASSERT_EQ(::stat(files[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A versions folder that cannot take the version: the save stops before its
// first byte, naming the folder and the reason, and leaves no journal.
struct FolderCase {
    const char* name;
    std::string (*spoil)(); // sets up the data folder under "data"; "skip: ..." when it cannot
    const char* reason;
};

std::string FileInItsPlace()
{
    fs::create_directories("data/karben");
    std::ofstream("data/karben/versions") << "not a folder";
    return "";
}

std::string ReadOnlyFolder()
{
    fs::create_directories("data/karben/versions");
    // Read-only for root too.
    if (::mount("data", "data", nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, "data", nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        return "skip: no read-only bind mount";
    }
    return "";
}

// The disk is full but for a few blocks: the journal of a small edit fits,
// the whole file does not.
std::string FullDisk()
{
    std::ofstream filler("filler", std::ios::binary);
    const std::vector<char> block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
        filler.flush();
    }
    filler.close();
    fs::resize_file("filler", fs::file_size("filler") - 16 * 4096);
    return "";
}

class VersionFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(VersionFolderTest, StopsTheSaveBeforeItsFirstByte)
{
    const FolderCase& kase = GetParam();
    const test::ChildEnd end = test::RunOnSmallDisk(1 << 20, [&kase] {
        // 200 KB: more than the room left on the full disk.
        const test::SaveShape shape{25'000, 0, {}};
        const Bytes before = test::BuildSave(shape, 8);
        std::ofstream("Save.001", std::ios::binary)
            .write(reinterpret_cast<const char*>(before.data()), static_cast<std::streamsize>(before.size()));
        const test::StateFolder state(fs::current_path() / "state");
        const test::DataFolder data(fs::current_path() / "data");
        if (std::string skip = kase.spoil(); !skip.empty()) {
            return skip;
        }
        ParseResult parsed = ParseSaveGame(before, "Save.001");
        SaveGame edited = parsed.game;
        edited.Header.Money ^= 1;
        const WriteStepResult written = WriteSaveStep("Save.001", edited, parsed.game);
        std::ifstream in("Save.001", std::ios::binary);
        const Bytes now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::string report;
        const std::string expected = "Save.001 파일을 저장할 수 없습니다: 지금 내용을 이전 버전으로 " +
            (fs::current_path() / "data/karben/versions").string() + " 폴더에 남기지 못했습니다: " + kase.reason;
        if (written.status.ok || !written.versionFailed || !written.status.message.starts_with(expected) ||
            !written.status.message.ends_with(" 파일은 바꾸지 않았습니다.")) {
            report += "message: " + written.status.message + "\n";
        }
        if (now != before) {
            report += "the file changed\n";
        }
        std::error_code ec;
        if (fs::exists(JournalFolder(), ec) && !fs::is_empty(JournalFolder(), ec)) {
            report += "a journal was left\n";
        }
        (void)::umount("data");
        return report;
    });
    if (end.report.starts_with("skip:")) {
        GTEST_SKIP() << end.report;
    }
    EXPECT_EQ(end.report, "");
}

INSTANTIATE_TEST_SUITE_P(Folders, VersionFolderTest,
                         ::testing::Values(FolderCase{"FileInItsPlace", FileInItsPlace,
                                                      "경로의 일부가 폴더가 아닙니다."},
                                           FolderCase{"ReadOnly", ReadOnlyFolder, "읽기 전용 드라이브입니다."},
                                           FolderCase{"FullDisk", FullDisk, "디스크 공간이 부족합니다."}),
                         [](const auto& info) { return std::string(info.param.name); });

#endif

TEST_F(SaveVersionsTest, ARestoreGivesTheKeptBytesBackAndKeepsWhatItReplaced)
{
    ASSERT_TRUE(WriteSaveStep("Save.001", WithMoney(7), loaded).status.ok);
    // The game writes a file of another shape meanwhile.
    const Bytes gameBytes = test::BuildSave({5, 1, {2}}, 31);
    dir.writeFile("Save.001", gameBytes);

    const RestoreStepResult restored = RestoreVersionStep("Save.001", 1);
    ASSERT_TRUE(restored.status.ok) << restored.status.message;
    EXPECT_EQ(dir.readFile("Save.001"), original);
    const std::vector<VersionRecord> versions = Versions();
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0].number, 2u);
    EXPECT_EQ(ContentOf(versions[0]), gameBytes);
    // Nothing else beside the save.
    EXPECT_EQ(GameFolderEntries(), std::set<std::string>{"Save.001"});

    // Back to the game's bytes: the restored ones are kept in turn.
    ASSERT_TRUE(RestoreVersionStep("Save.001", 2).status.ok);
    EXPECT_EQ(dir.readFile("Save.001"), gameBytes);
    ASSERT_EQ(Versions().size(), 3u);
    EXPECT_EQ(ContentOf(Versions()[0]), original);
}

TEST_F(SaveVersionsTest, AnUnknownVersionIsRefusedWithNothingTouched)
{
    ASSERT_TRUE(WriteSaveStep("Save.001", WithMoney(7), loaded).status.ok);
    const Bytes now = dir.readFile("Save.001");
    for (const std::uint64_t number : {std::uint64_t{0}, std::uint64_t{2}, ~std::uint64_t{0}}) {
        const RestoreStepResult restored = RestoreVersionStep("Save.001", number);
        EXPECT_FALSE(restored.status.ok);
        EXPECT_EQ(restored.status.kind, StatusKind::BadInput);
        EXPECT_EQ(restored.status.message,
                  "Save.001: 이전 버전 " + std::to_string(number) + "이(가) 없습니다. 되돌리지 않았습니다.");
    }
    EXPECT_EQ(dir.readFile("Save.001"), now);
    EXPECT_EQ(Versions().size(), 1u);
}

TEST_F(SaveVersionsTest, ADamagedVersionIsNeverPutBack)
{
    ASSERT_TRUE(WriteSaveStep("Save.001", WithMoney(7), loaded).status.ok);
    const Bytes now = dir.readFile("Save.001");
    const fs::path file = Versions().at(0).file;
    {
        std::fstream damage(file, std::ios::in | std::ios::out | std::ios::binary);
        damage.seekp(-1, std::ios::end);
        damage.put('\x5a');
    }
    const RestoreStepResult restored = RestoreVersionStep("Save.001", 1);
    EXPECT_FALSE(restored.status.ok);
    EXPECT_NE(restored.status.message.find("내용이 SHA-256과 맞지 않습니다."), std::string::npos)
        << restored.status.message;
    EXPECT_EQ(dir.readFile("Save.001"), now);
}

#ifdef __linux__
TEST_F(SaveVersionsTest, ARestoreKeepsTheSavesPermissionsAndLinks)
{
    ASSERT_TRUE(WriteSaveStep("Save.001", WithMoney(7), loaded).status.ok);
    fs::rename("Save.001", "real.001");
    fs::permissions("real.001", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("real.001", "Save.001");
    const Bytes edited = dir.readFile("real.001");
    ASSERT_TRUE(RestoreVersionStep("Save.001", 1).status.ok);
    EXPECT_TRUE(fs::is_symlink("Save.001"));
    EXPECT_EQ(dir.readFile("real.001"), original);
    // Filed under the name the player opens, as the saves' versions are.
    ASSERT_EQ(Versions().size(), 2u);
    EXPECT_EQ(ContentOf(Versions()[0]), edited);
    EXPECT_EQ(fs::status("real.001").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
#endif

} // namespace
} // namespace karben
