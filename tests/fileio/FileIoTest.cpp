/*
 * Exercises reading the start of a file and writing over the start of one, both by game-style
 * name. ReadFilePrefix returns a status with the bytes; WriteFileInPlace returns a status with the
 * mode it used, and can first show a callback the bytes it is about to replace. Each test compares
 * the file on disk with the result, since a write must keep whatever lies past its own length.
 */
#include "fileio/FileIo.h"

#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace karben {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::TempGameDir;

// The limits sit on both sides of the 1000-byte size. A limit of 0 succeeds with no bytes, and one
// beyond the end gives the whole file rather than an error.
TEST(ReadFilePrefix, ReadsAtMostTheAskedBytes)
{
    TempGameDir dir;
    const Bytes content = test::RandomBytes(1000, 1);
    dir.writeFile("data/item.itm", content);

    struct Case {
        std::size_t maxBytes;
        std::size_t expected;
    };
    for (const Case c : {Case{0, 0}, Case{10, 10}, Case{999, 999}, Case{1000, 1000}, Case{26344, 1000}}) {
        // Spelled unlike "data/item.itm" on disk, so the read also depends on the case and
        // separator lookup.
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
    EXPECT_FALSE(dir.exists("Save.001"));
}

// With 1000 bytes before and 409 written, bytes 409 to 999 keep their old values and the size
// stays 1000. With 100 before, the file grows to 409.
TEST(WriteFileInPlace, RewritesFromTheFirstByteWithoutTruncating)
{
    struct Case {
        const char* label;
        std::size_t before; // bytes in the file beforehand
        std::size_t written;
    };
    const std::vector<Case> cases = {
        {"shorter than the file", 1000, 409},
        {"as long as the file", 409, 409},
        {"longer than the file", 100, 409},
        {"empty file", 0, 409},
    };
    for (const Case& c : cases) {
        TempGameDir dir;
        const Bytes old = test::RandomBytes(c.before, 2);
        const Bytes fresh = test::RandomBytes(c.written, 3);
        dir.writeFile("Save.002", old);

        const WriteResult result = WriteFileInPlace("Save.002", fresh);
        ASSERT_TRUE(result.status.ok) << c.label << ": " << result.status.message;
        // The mode tells whether the file was there, not whether it held anything: an empty file
        // still counts as InPlace.
        EXPECT_EQ(result.mode, WriteMode::InPlace) << c.label;
        Bytes expected = fresh;
        // The old tail exists only when the file was longer; otherwise the start iterator would
        // lie past the end of old.
        if (old.size() > fresh.size()) {
            expected.insert(expected.end(), old.begin() + static_cast<std::ptrdiff_t>(fresh.size()), old.end());
        }
        EXPECT_EQ(dir.readFile("Save.002"), expected) << c.label;
    }
}

TEST(WriteFileInPlace, AMissingFileIsCreatedHoldingExactlyTheBytes)
{
    TempGameDir dir;
    const Bytes fresh = test::RandomBytes(827, 4);
    const WriteResult result = WriteFileInPlace("Save.006", fresh);
    ASSERT_TRUE(result.status.ok) << result.status.message;
    EXPECT_EQ(result.mode, WriteMode::Created);
    EXPECT_EQ(dir.readFile("Save.006"), fresh);
}

// The callback runs before any byte is changed, and its status decides whether the write goes on.
TEST(WriteFileInPlace, TheCheckSeesTheLeadingBytesAndCanStopTheWrite)
{
    TempGameDir dir;
    const Bytes old = test::RandomBytes(1000, 5);
    dir.writeFile("Save.001", old);
    const Bytes fresh = test::RandomBytes(409, 6);

    Bytes seen;
    const WriteResult refused = WriteFileInPlace("Save.001", fresh, [&](std::span<const std::uint8_t> current) {
        // Copied out, because the span only views bytes and need not stay valid after the callback
        // returns.
        seen.assign(current.begin(), current.end());
        return Status::failure("Save.001: 모양이 바뀌었습니다");
    });
    EXPECT_FALSE(refused.status.ok);
    EXPECT_EQ(refused.status.message, "Save.001: 모양이 바뀌었습니다");
    // Of the 1000 bytes, the check gets just the 409 that the write would replace.
    EXPECT_EQ(seen, Bytes(old.begin(), old.begin() + 409));
    // The refused write left the file whole, so the accepted one below starts from the same 1000
    // bytes.
    EXPECT_EQ(dir.readFile("Save.001"), old);

    const WriteResult accepted =
        WriteFileInPlace("Save.001", fresh, [](std::span<const std::uint8_t>) { return Status::success(); });
    ASSERT_TRUE(accepted.status.ok) << accepted.status.message;
    Bytes expected = fresh;
    expected.insert(expected.end(), old.begin() + 409, old.end());
    EXPECT_EQ(dir.readFile("Save.001"), expected);
}

TEST(WriteFileInPlace, ReportsEveryFailure)
{
    struct Case {
        const char* label;
        void (*prepare)(const fs::path& file);
    };
    const std::vector<Case> cases = {
        {"no write permission",
         [](const fs::path& file) {
             // The temporary stream closes at the end of this statement, so the file exists with
             // one byte before its write permission goes.
             std::ofstream(file).put('x');
             fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         }},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }},
        {"no space left", [](const fs::path& file) { fs::create_symlink("/dev/full", file); }},
#ifndef _WIN32
        // Would wait for a writer forever if opened the ordinary way.
        {"a named pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0); }},
#endif
    };
    for (const Case& c : cases) {
        // /dev/full isn't present on every system; without it the link would lead nowhere and the
        // case would test something else.
        if (std::string(c.label) == "no space left" && !fs::exists("/dev/full")) {
            continue;
        }
        TempGameDir dir;
        c.prepare(dir.path() / "Save.001");
        const WriteResult result = WriteFileInPlace("Save.001", test::RandomBytes(409, 7));
        EXPECT_FALSE(result.status.ok) << c.label;
        EXPECT_NE(result.status.message.find("Save.001"), std::string::npos)
            << c.label << ": " << result.status.message;
    }
}

#ifndef _WIN32
// Nothing ever opens the other end, so a blocking open would hang the test run here instead of
// failing it.
TEST(ReadFilePrefix, RefusesANamedPipeWithoutWaiting)
{
    TempGameDir dir;
    ASSERT_EQ(::mkfifo((dir.path() / "Save.001").c_str(), 0666), 0);
    const ReadResult result = ReadFilePrefix("Save.001", 409);
    EXPECT_FALSE(result.status.ok);
    EXPECT_NE(result.status.message.find("Save.001"), std::string::npos) << result.status.message;
}
#endif

} // namespace
} // namespace karben
