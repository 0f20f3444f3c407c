// A save created again: file systems without hard links, a folder whose
// entry cannot be flushed, a folder the user may not write in, and the
// temporary files a killed save left.

#include "fileio/NewFile.h"
#include "fileio/FileWrite.h"
#include "fileio/OsFile.h"

#include "support/ChildProcess.h"
#include "support/SaveBytes.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#ifdef __linux__

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace karben {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::TempGameDir;

ByteMaker MakerOf(const Bytes& bytes)
{
    return [&bytes](std::uint64_t offset, std::span<std::uint8_t> out) {
        std::memcpy(out.data(), bytes.data() + offset, out.size());
    };
}

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The calls answer as a file system would; the system again afterwards.
class Injected {
public:
    explicit Injected(os::InjectedErrors errors) { os::TestErrors() = errors; }
    ~Injected() { os::TestErrors() = {}; }
    Injected(const Injected&) = delete;
    Injected& operator=(const Injected&) = delete;
};

struct RefusedLinkCase {
    const char* label;
    int renameFlag;
    int hardLink;
};

void PrintTo(const RefusedLinkCase& c, std::ostream* out)
{
    *out << c.label;
}

class RefusedLinkTest : public ::testing::TestWithParam<RefusedLinkCase> {};

// exFAT through FUSE: the flag gives EINVAL, the link EPERM. The file is
// written whole under its own name, and no temporary file stays.
TEST_P(RefusedLinkTest, CreatesTheFileWholeUnderItsName)
{
    TempGameDir dir;
    const Bytes bytes = test::RandomBytes(5000, 3);
    std::string notice;
    Status status;
    {
        const Injected refused({GetParam().renameFlag, GetParam().hardLink, 0});
        status = WriteNewFile("Save.001", dir.path() / "Save.001", bytes.size(), MakerOf(bytes), notice);
    }
    EXPECT_TRUE(status.ok) << status.message;
    EXPECT_EQ(notice, "");
    EXPECT_EQ(dir.readFile("Save.001"), bytes);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"Save.001"});
}

INSTANTIATE_TEST_SUITE_P(FileSystems, RefusedLinkTest,
                         ::testing::Values(RefusedLinkCase{"ExFat", EINVAL, EPERM},
                                           RefusedLinkCase{"FuseWithoutLink", EINVAL, ENOSYS},
                                           RefusedLinkCase{"NoFlagNoLinks", ENOSYS, EOPNOTSUPP}),
                         [](const auto& info) { return std::string(info.param.label); });

// A refusal that is not about links stays what it is, and nothing stays.
TEST(WriteNewFile, ARefusedRenameNamesItsReason)
{
    TempGameDir dir;
    const Bytes bytes = test::RandomBytes(100, 4);
    std::string notice;
    Status status;
    {
        const Injected refused({EIO, 0, 0});
        status = WriteNewFile("Save.001", dir.path() / "Save.001", bytes.size(), MakerOf(bytes), notice);
    }
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("Save.001 파일을 저장할 수 없습니다: 입출력 오류"), std::string::npos)
        << status.message;
    EXPECT_TRUE(Entries(dir.path()).empty());
}

// The bytes are in place under the name; only the folder's flush failed:
// a save done, with a word about it.
TEST(WriteNewFile, AFolderThatCannotBeFlushedIsSaidButTheSaveIsDone)
{
    TempGameDir dir;
    const Bytes bytes = test::RandomBytes(100, 5);
    std::string notice;
    Status status;
    {
        const Injected refused({0, 0, EIO});
        status = WriteNewFile("Save.001", dir.path() / "Save.001", bytes.size(), MakerOf(bytes), notice);
    }
    EXPECT_TRUE(status.ok) << status.message;
    EXPECT_EQ(notice,
              "Save.001 파일은 저장했지만, 폴더의 기록을 디스크에 반영하지 못했습니다: 입출력 오류입니다. "
              "디스크나 장치를 확인해 주세요. 곧바로 전원이 꺼지면 새로 만든 파일이 사라질 수 있습니다.");
    EXPECT_EQ(dir.readFile("Save.001"), bytes);

    // Through the write step the same: done, and the notice goes along.
    fs::remove(dir.path() / "Save.001");
    const Injected refused({0, 0, EIO});
    const WriteResult result =
        RewriteOrCreateFile("Save.001", {bytes.size(), MakerOf(bytes), {bytes.size(), MakerOf(bytes), {}}});
    EXPECT_TRUE(result.status.ok) << result.status.message;
    EXPECT_EQ(result.writtenAs, WrittenAs::NewFile);
    EXPECT_EQ(result.notice.find("Save.001 파일은 저장했지만"), 0u) << result.notice;
}

// An ordinary user in a folder without write permission: the folder is
// named as the cause. Run as nobody, since root may write anywhere.
TEST(WriteNewFile, AFolderTheUserMayNotWriteInIsNamed)
{
    TempGameDir dir;
    fs::permissions(dir.path(), fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    const fs::path folder = dir.path() / "game";
    fs::create_directory(folder);
    fs::permissions(folder,
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec);
    const Bytes bytes = test::RandomBytes(100, 6);
    const test::ChildEnd end = test::RunInChild([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            return std::string("skip: cannot become nobody");
        }
        std::string notice;
        const Status status = WriteNewFile("Save.001", folder / "Save.001", bytes.size(), MakerOf(bytes), notice);
        return status.ok ? std::string("saved") : status.message;
    });
    if (end.report.starts_with("skip:")) {
        GTEST_SKIP() << end.report;
    }
    EXPECT_EQ(end.report,
              "Save.001 파일을 저장할 수 없습니다: 파일을 다시 만들 폴더(" + folder.string() +
                  ")에 파일을 만들 권한이 없습니다.");
    EXPECT_TRUE(Entries(folder).empty());
}

// A process id that no process has now.
unsigned long GoneProcess()
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return static_cast<unsigned long>(child);
}

// Only the editor's own leftovers of this save go: its exact name pattern,
// a regular file, and no process of that id running.
TEST(RemoveLeftoverTemporaries, RemovesOnlyTheEditorsOwnLeftoversOfThatSave)
{
    TempGameDir dir;
    const std::string gone = std::to_string(GoneProcess());
    const std::string running = std::to_string(::getppid());
    const std::vector<std::string> leftovers = {"." + std::string("Save.001.") + gone + "-1.tmp",
                                                ".Save.001." + gone + "-27.tmp"};
    const std::vector<std::string> kept = {
        ".Save.001." + running + "-1.tmp",   // its process is running
        ".Save.001." + gone + "-1.tmp.keep", // another name
        ".Save.001." + gone + ".tmp",        // no counter
        ".Save.001.x" + gone + "-1.tmp",     // not a number
        ".Save.001." + gone + "-1-2.tmp",    // not the pattern
        ".Save.002." + gone + "-1.tmp",      // another save
        "Save.001." + gone + "-1.tmp",       // not hidden
        ".Save.0011." + gone + "-1.tmp",     // another name that starts the same
        ".save.001." + gone + "-1.tmp",      // another spelling
        "Save.001",
    };
    for (const std::string& name : leftovers) {
        dir.writeFile(name, test::RandomBytes(10, 1));
    }
    for (const std::string& name : kept) {
        dir.writeFile(name, test::RandomBytes(10, 1));
    }
    const std::string folderLike = ".Save.001." + gone + "-3.tmp";
    fs::create_directory(dir.path() / folderLike);
    fs::create_symlink("Save.001", dir.path() / (".Save.001." + gone + "-4.tmp"));

    RemoveLeftoverTemporaries(dir.path() / "Save.001");
    std::vector<std::string> expected = kept;
    expected.push_back(folderLike);
    expected.push_back(".Save.001." + gone + "-4.tmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(dir.path()), expected);
}

// Reading and writing the save both clear them.
TEST(RemoveLeftoverTemporaries, HappensWhenTheSaveIsReadOrWritten)
{
    TempGameDir dir;
    const Bytes bytes = test::RandomBytes(500, 7);
    dir.writeFile("Save.001", bytes);
    const std::string leftover = ".Save.001." + std::to_string(GoneProcess()) + "-1.tmp";

    dir.writeFile(leftover, bytes);
    std::string notice;
    ASSERT_TRUE(RecoverBeforeLoad("Save.001", notice).ok);
    EXPECT_FALSE(dir.exists(leftover));

    dir.writeFile(leftover, bytes);
    EXPECT_TRUE(
        RewriteOrCreateFile("Save.001", {bytes.size(), MakerOf(bytes), {bytes.size(), MakerOf(bytes), {}}}).status.ok);
    EXPECT_FALSE(dir.exists(leftover));
}

} // namespace
} // namespace karben

#endif
