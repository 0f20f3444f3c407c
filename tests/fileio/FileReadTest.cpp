#include "fileio/FileRead.h"
#include "fileio/OsSeam.h"

#include "support/NotRegularFiles.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace karben {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::TempGameDir;

TEST(ReadFilePrefix, ReadsAtMostTheAskedBytes)
{
    TempGameDir dir;
    const Bytes content = test::RandomBytes(1000, 1);
    dir.writeFile("data/item.itm", content);

    struct Case {
        std::size_t maxBytes;
        std::size_t expected;
    };
    // 999 and 1000 pin the edge at the file's size; 26344 shows that asking for more is no
    // failure.
    for (const Case c : {Case{0, 0}, Case{10, 10}, Case{999, 999}, Case{1000, 1000}, Case{26344, 1000}}) {
        const ReadResult read = ReadFilePrefix("DATA\\Item.itm", c.maxBytes);
        ASSERT_TRUE(read.status.ok) << read.status.message;
        EXPECT_EQ(read.bytes, Bytes(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(c.expected)))
            << "maxBytes " << c.maxBytes;
    }
}

TEST(ReadFilePrefix, NeverCreatesTheFile)
{
    TempGameDir dir;
    const ReadResult read = ReadFilePrefix("Save.001", 409);
    EXPECT_FALSE(read.status.ok);
    EXPECT_NE(read.status.message.find("Save.001"), std::string::npos) << read.status.message;
    // A failed read must leave the folder as it was, or a later existence check would find an
    // empty file.
    EXPECT_FALSE(dir.exists("Save.001"));
}

// Piece by piece, the reader gives the file's bytes in order and then stops.
TEST(FileReader, ReadsTheFileInPiecesOfAnySize)
{
    TempGameDir dir;
    const Bytes content = test::RandomBytes(10'007, 2);
    dir.writeFile("Save.001", content);
    for (const std::size_t piece : {1U, 7U, 409U, 4096U, 20'000U}) {
        Status opened;
        FileReader file = FileReader::open("Save.001", opened);
        ASSERT_TRUE(opened.ok) << opened.message;
        EXPECT_EQ(file.size(), content.size());
        Bytes all;
        Bytes buffer(piece);
        std::size_t got = 0;
        do {
            ASSERT_TRUE(file.read(buffer, got).ok);
            all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
        } while (got == piece);
        EXPECT_EQ(all, content) << "pieces of " << piece;
    }
}

#ifndef _WIN32
// A file whose size says less than it holds (as those of /proc do) is read
// on to its end, or to the bytes asked for.
TEST(ReadFilePrefix, ReadsOnPastASizeThatSaysLess)
{
    static std::uint64_t s_told = 0;
    const os::sys::Calls real = os::sys::g_calls;
    os::sys::g_calls.fstat = [](int fd, struct stat* st) {
        const int result = ::fstat(fd, st);
        st->st_size = static_cast<off_t>(s_told);
        return result;
    };
    TempGameDir dir;
    Bytes content(200000);
    for (std::size_t k = 0; k < content.size(); ++k) {
        content[k] = static_cast<std::uint8_t>(k * 7 + k / 256);
    }
    dir.writeFile("Save.001", content);
    for (const std::uint64_t told : {std::uint64_t{0}, std::uint64_t{1000}, std::uint64_t{65536}}) {
        s_told = told;
        for (const std::size_t maxBytes : {std::size_t{256} << 20, std::size_t{150001}, std::size_t{500}}) {
            const ReadResult read = ReadFilePrefix("Save.001", maxBytes);
            ASSERT_TRUE(read.status.ok) << read.status.message;
            const Bytes expected(content.begin(),
                                 content.begin() + static_cast<std::ptrdiff_t>(std::min(maxBytes, content.size())));
            EXPECT_EQ(read.bytes, expected) << "said " << told << ", asked " << maxBytes;
        }
    }
    os::sys::g_calls = real;
}

struct NotAFileCase {
    const char* label;
    void (*make)(const fs::path& file);
    const char* reason;
};

// GoogleTest finds this through the type's namespace and prints the label in place of the raw
// bytes of the struct.
void PrintTo(const NotAFileCase& c, std::ostream* out)
{
    *out << c.label;
}

class ReadNotAFileTest : public ::testing::TestWithParam<NotAFileCase> {};

// Refused before anything is read, each with what it is: /dev/zero once
// "loaded" as an empty save after 256 MB, /dev/urandom as a file too large.
TEST_P(ReadNotAFileTest, IsRefusedSayingWhatItIs)
{
    TempGameDir dir;
    GetParam().make(dir.path() / "Save.001");
    // The limit is 268,435,456 bytes, so it is far too high to cut short an endless device such as
    // /dev/zero. The refusal has to come from the kind of file.
    const ReadResult read = ReadFilePrefix("Save.001", std::size_t{256} << 20);
    EXPECT_FALSE(read.status.ok);
    EXPECT_TRUE(read.bytes.empty());
    EXPECT_NE(read.status.message.find("Save.001"), std::string::npos) << read.status.message;
    EXPECT_NE(read.status.message.find(GetParam().reason), std::string::npos) << read.status.message;
}

// /dev/null matters here because reading it looks just like reading an empty file. The last
// argument turns each label into part of the test's name, so labels must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReadNotAFileTest,
    ::testing::Values(NotAFileCase{"Folder", [](const fs::path& f) { fs::create_directory(f); }, "폴더"},
                      NotAFileCase{"Pipe", test::MakePipe, "파이프"}, NotAFileCase{"Socket", test::MakeSocket, "소켓"},
                      NotAFileCase{"Zero", [](const fs::path& f) { test::MakeLink(f, "/dev/zero"); }, "장치"},
                      NotAFileCase{"Urandom", [](const fs::path& f) { test::MakeLink(f, "/dev/urandom"); }, "장치"},
                      NotAFileCase{"Full", [](const fs::path& f) { test::MakeLink(f, "/dev/full"); }, "장치"},
                      NotAFileCase{"Null", [](const fs::path& f) { test::MakeLink(f, "/dev/null"); }, "장치"}),
    [](const auto& info) { return std::string(info.param.label); });
#endif

} // namespace
} // namespace karben
