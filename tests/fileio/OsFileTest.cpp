// The open file's own promises: one descriptor per object, whatever is
// opened, moved or closed on it.

#include "fileio/OsFile.h"
#include "fileio/ChunkWriter.h"
#include "support/FaultyOs.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#ifdef __linux__

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace karben {
namespace {

using test::Bytes;
using test::TempGameDir;

struct OpenCase {
    const char* label;
    int (*open)(os::File& file, const std::filesystem::path& path);
};

void PrintTo(const OpenCase& c, std::ostream* out)
{
    *out << c.label;
}

class ReopenTest : public ::testing::TestWithParam<OpenCase> {};

// Opening again on an open file closes the first: no descriptor is lost.
TEST_P(ReopenTest, ClosesWhatWasOpen)
{
    TempGameDir dir;
    dir.writeFile("a", test::RandomBytes(10, 1));
    const std::size_t before = test::OpenDescriptors();
    {
        os::File file;
        ASSERT_EQ(file.openForReading(dir.path() / "a"), 0);
        ASSERT_EQ(GetParam().open(file, dir.path() / "b"), 0);
        EXPECT_EQ(test::OpenDescriptors(), before + 1);
    }
    EXPECT_EQ(test::OpenDescriptors(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Opens, ReopenTest,
    ::testing::Values(
        OpenCase{"ForReading",
                 [](os::File& f, const std::filesystem::path& p) { return f.openForReading(p.parent_path() / "a"); }},
        OpenCase{"ForRewrite",
                 [](os::File& f, const std::filesystem::path& p) { return f.openForRewrite(p.parent_path() / "a"); }},
        OpenCase{"CreateNew", [](os::File& f, const std::filesystem::path& p) { return f.createNew(p); }}),
    [](const auto& info) { return std::string(info.param.label); });

// Moving over an open file closes it; moving a file onto itself keeps it.
TEST(OsFile, MoveAssignmentClosesTheTargetAndKeepsItself)
{
    TempGameDir dir;
    const Bytes bytes = test::RandomBytes(10, 2);
    dir.writeFile("a", bytes);
    const std::size_t before = test::OpenDescriptors();
    os::File first;
    os::File second;
    ASSERT_EQ(first.openForReading(dir.path() / "a"), 0);
    ASSERT_EQ(second.openForReading(dir.path() / "a"), 0);
    first = std::move(second);
    EXPECT_EQ(test::OpenDescriptors(), before + 1);

    os::File& same = first;
    first = std::move(same);
    Bytes read(bytes.size());
    std::size_t got = 0;
    EXPECT_EQ(first.read(read, got), 0);
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(first.close(), 0);
    EXPECT_EQ(test::OpenDescriptors(), before);
}

// `got` and `done` count this call's bytes, whatever they held before.
TEST(OsFile, CountsStartAtZero)
{
    TempGameDir dir;
    os::File file;
    ASSERT_EQ(file.createNew(dir.path() / "a"), 0);
    const Bytes bytes = test::RandomBytes(100, 3);
    std::size_t done = 7;
    ASSERT_EQ(file.write(bytes, done), 0);
    EXPECT_EQ(done, bytes.size());

    Bytes read(bytes.size());
    std::size_t got = 7;
    ASSERT_EQ(file.seekTo(0), 0);
    ASSERT_EQ(file.read(read, got), 0);
    EXPECT_EQ(got, bytes.size());
    EXPECT_EQ(read, bytes);

    std::uint64_t written = 7;
    const ByteMaker maker = [&bytes](std::uint64_t offset, std::span<std::uint8_t> out) {
        std::memcpy(out.data(), bytes.data() + offset, out.size());
    };
    const ChunkBuffer buffer(bytes.size());
    ASSERT_TRUE(WriteChunks(file, "a", bytes.size(), maker, buffer.span(), written).ok);
    EXPECT_EQ(written, bytes.size());
    EXPECT_EQ(dir.readFile("a"), bytes);
}

#ifdef STATX_BTIME
// Where the file system keeps a birth time, the identity carries it, from
// the name and from the open file alike: an inode number used again by a new
// file then tells it from the old.
TEST(OsFile, TheIdentityCarriesTheBirthTime)
{
    test::TempGameDir dir;
    dir.writeFile("Save.001", test::Bytes{1, 2, 3});
    struct statx st {};
    ASSERT_EQ(::statx(AT_FDCWD, "Save.001", 0, STATX_BTIME, &st), 0);
    const std::uint64_t birth = (st.stx_mask & STATX_BTIME) != 0
        ? static_cast<std::uint64_t>(st.stx_btime.tv_sec) * 1'000'000'000u + st.stx_btime.tv_nsec
        : 0;
    os::FileId named;
    ASSERT_EQ(os::IdentityOfPath("Save.001", named), 0);
    EXPECT_EQ(named.birth, birth);
    os::File file;
    ASSERT_EQ(file.openForReading("Save.001"), 0);
    os::FileId opened;
    ASSERT_EQ(file.identity(opened), 0);
    EXPECT_EQ(opened, named);
}
#endif

} // namespace
} // namespace karben

#endif
