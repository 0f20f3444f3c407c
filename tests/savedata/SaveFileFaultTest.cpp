// The write step killed part-way, or meeting a disk that fills: each run in a
// child process, the disk a small tmpfs of the child's own.

#include "savedata/SaveFile.h"
#include "savedata/SaveFormat.h"

#include "support/ChildProcess.h"
#include "support/SaveBytes.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#ifdef __linux__

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

namespace karben {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::TempGameDir;

Bytes ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a kill during a save may leave besides the save: its temporary file.
bool OnlyTheSaveOrATemporary(const fs::path& folder)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "Save.001" && !(name.starts_with(".Save.001.") && name.ends_with(".tmp"))) {
            return false;
        }
    }
    return true;
}

enum class Kill { WhenTheFilePassesOneMegabyte, AfterAMillisecond, AfterFiveMilliseconds, AfterTwentyMilliseconds };

void PrintTo(Kill kill, std::ostream* out)
{
    *out << static_cast<int>(kill);
}

void Arm(Kill kill)
{
    // No core file of a killed test.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (kill == Kill::WhenTheFilePassesOneMegabyte) {
        // The kernel ends the process the moment a write or a reservation goes past.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return;
    }
    const int ms = kill == Kill::AfterAMillisecond ? 1 : kill == Kill::AfterFiveMilliseconds ? 5 : 20;
    std::signal(SIGALRM, SIG_DFL);
    itimerval timer{};
    timer.it_value.tv_usec = ms * 1000;
    ::setitimer(ITIMER_REAL, &timer, nullptr);
}

class KilledWhileCreatingTest : public ::testing::TestWithParam<Kill> {
protected:
    static void SetUpTestSuite()
    {
        // 16 MB: long enough to be caught part-way.
        s_bytes = new Bytes(test::BuildSave({2'000'000, 1, {3}}, 42));
    }
    static void TearDownTestSuite()
    {
        delete s_bytes;
        s_bytes = nullptr;
    }
    static Bytes* s_bytes;
};

Bytes* KilledWhileCreatingTest::s_bytes = nullptr;

// The save was deleted after the load, so "저장" creates it; the program is
// killed part-way. Once 79 MB of a 200 MB save were left under its name.
TEST_P(KilledWhileCreatingTest, LeavesTheWholeLayoutOrNoFile)
{
    TempGameDir dir;
    dir.writeFile("Save.001", *s_bytes);
    SaveGame game;
    std::int32_t previousItemCount = 0;
    ASSERT_TRUE(ReadSaveStep("Save.001", game, previousItemCount).status.ok);
    fs::remove(dir.path() / "Save.001");

    const test::ChildEnd end = test::RunInChild([&] {
        Arm(GetParam());
        const Status written = WriteSaveStep("Save.001", game).status;
        return written.ok ? std::string() : written.message;
    });
    EXPECT_TRUE(end.report.empty()) << end.report;
    if (dir.exists("Save.001")) {
        EXPECT_TRUE(ReadAll(dir.path() / "Save.001") == *s_bytes) << "killed by signal " << end.signal;
    }
    EXPECT_TRUE(OnlyTheSaveOrATemporary(dir.path()));
    if (GetParam() == Kill::WhenTheFilePassesOneMegabyte) {
        EXPECT_EQ(end.signal, SIGXFSZ);
        EXPECT_FALSE(dir.exists("Save.001"));
    }
}

INSTANTIATE_TEST_SUITE_P(Kills, KilledWhileCreatingTest,
                         ::testing::Values(Kill::WhenTheFilePassesOneMegabyte, Kill::AfterAMillisecond,
                                           Kill::AfterFiveMilliseconds, Kill::AfterTwentyMilliseconds),
                         [](const auto& info) {
                             switch (info.param) {
                             case Kill::WhenTheFilePassesOneMegabyte:
                                 return "WhenTheFilePassesOneMegabyte";
                             case Kill::AfterAMillisecond:
                                 return "AfterAMillisecond";
                             case Kill::AfterFiveMilliseconds:
                                 return "AfterFiveMilliseconds";
                             case Kill::AfterTwentyMilliseconds:
                                 break;
                             }
                             return "AfterTwentyMilliseconds";
                         });

// ---- a disk that fills -------------------------------------------------------

std::uint64_t FreeBytes()
{
    struct statvfs disk {};
    ::statvfs(".", &disk);
    return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
}

std::uint64_t AllocatedBytes(const char* file)
{
    struct stat st {};
    ::stat(file, &st);
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

// Leaves `free` bytes of the disk; false when it cannot.
bool FillDiskLeaving(std::uint64_t free)
{
    const std::uint64_t now = FreeBytes();
    const int fd = ::open("filler", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const bool filled = fd >= 0 && now > free && ::posix_fallocate(fd, 0, static_cast<off_t>(now - free)) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return filled;
}

// Writes `bytes` leaving every 4 KiB block of zeros a hole, as a sparse save.
bool WriteSparse(const char* file, const Bytes& bytes)
{
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    for (std::size_t at = 0; ok && at < bytes.size(); at += 4096) {
        const std::size_t n = std::min<std::size_t>(4096, bytes.size() - at);
        const bool zeros =
            std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + n), [](auto b) { return b == 0; });
        ok = zeros || ::pwrite(fd, bytes.data() + at, n, static_cast<off_t>(at)) == static_cast<ssize_t>(n);
    }
    return fd >= 0 && ::close(fd) == 0 && ok;
}

#define REPORT_UNLESS(condition, what)                                                                                 \
    if (!(condition)) {                                                                                                \
        report += std::string(what) + "\n";                                                                            \
    }

void ExpectPassedOrSkip(const test::ChildEnd& end)
{
    if (end.report.starts_with("skip:")) {
        GTEST_SKIP() << end.report;
    }
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.report, "");
}

// A sparse save: its 400 KB of items, all zero, are holes. The edits need
// them allocated and the disk has 64 KB left. Once the bytes were put back
// but the disk stayed full; now the save stops before its first byte.
TEST(WriteSaveStep, ASaveThatDoesNotFitLeavesTheDiskAsItWas)
{
    const test::ChildEnd end = test::RunOnSmallDisk(std::uint64_t{1} << 20, [] {
        std::string report;
        Bytes bytes = test::BuildSave({50'000, 1, {0}}, 7);
        std::fill(bytes.begin() + 405, bytes.begin() + 405 + 8 * 50'000, 0);
        if (!WriteSparse("Save.001", bytes)) {
            return std::string("skip: no sparse file");
        }
        SaveGame loaded;
        std::int32_t previousItemCount = 0;
        REPORT_UNLESS(ReadSaveStep("Save.001", loaded, previousItemCount).status.ok, "the sparse save does not load");
        SaveGame edited = loaded;
        for (ItemEntry& item : edited.Items) {
            item.Amount = 1;
        }
        REPORT_UNLESS(FillDiskLeaving(64 << 10), "the disk cannot be filled");
        const std::uint64_t freeBefore = FreeBytes();
        const std::uint64_t allocatedBefore = AllocatedBytes("Save.001");

        const Status written = WriteSaveStep("Save.001", edited, loaded).status;
        REPORT_UNLESS(!written.ok, "the save went through");
        // Refused before the first byte: "저장할 수 없습니다", not "쓰는 중 오류".
        REPORT_UNLESS(written.message.find("저장할 수 없습니다: 디스크 공간이 부족합니다") != std::string::npos,
                      "message: " + written.message);
        REPORT_UNLESS(ReadAll("Save.001") == bytes, "the file's bytes changed");
        REPORT_UNLESS(FreeBytes() == freeBefore,
                      "free space " + std::to_string(freeBefore) + " -> " + std::to_string(FreeBytes()));
        REPORT_UNLESS(AllocatedBytes("Save.001") == allocatedBefore, "the file's allocation changed");

        // With room again, the same save goes through.
        ::unlink("filler");
        REPORT_UNLESS(WriteSaveStep("Save.001", edited, loaded).status.ok, "the save fails with room on the disk");
        REPORT_UNLESS(ReadAll("Save.001") == SerializeSaveGame(edited), "the saved bytes are wrong");
        return report;
    });
    ExpectPassedOrSkip(end);
}

// A deleted save created again on a disk without room for it: nothing is
// left, not even the temporary file, and the space is free again.
TEST(WriteSaveStep, ACreatedSaveThatDoesNotFitLeavesNothing)
{
    const test::ChildEnd end = test::RunOnSmallDisk(std::uint64_t{1} << 20, [] {
        std::string report;
        const Bytes bytes = test::BuildSave({40'000, 0, {}}, 8);
        std::ofstream("Save.001", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        SaveGame loaded;
        std::int32_t previousItemCount = 0;
        REPORT_UNLESS(ReadSaveStep("Save.001", loaded, previousItemCount).status.ok, "the save does not load");
        ::unlink("Save.001");
        REPORT_UNLESS(FillDiskLeaving(128 << 10), "the disk cannot be filled");
        const std::uint64_t freeBefore = FreeBytes();

        const Status written = WriteSaveStep("Save.001", loaded).status;
        REPORT_UNLESS(!written.ok, "the save went through");
        REPORT_UNLESS(written.message.find("디스크 공간이 부족합니다") != std::string::npos,
                      "message: " + written.message);
        REPORT_UNLESS(FreeBytes() == freeBefore, "free space changed");
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(".")) {
            ++entries;
        }
        REPORT_UNLESS(entries == 1, std::to_string(entries) + " entries besides nothing but the filler");
        return report;
    });
    ExpectPassedOrSkip(end);
}

} // namespace
} // namespace karben

#endif
