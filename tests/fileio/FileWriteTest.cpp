#include "fileio/FileWrite.h"

#include "fileio/OsFile.h"
#include "support/NotRegularFiles.h"
#include "support/TempGameDir.h"

#ifndef _WIN32
#include "support/FileSizeLimit.h"

#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace karben {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::TempGameDir;

// The maker owns its bytes, so a request stays valid after the vector it was built from is gone.
ByteMaker MakerOf(Bytes bytes)
{
    return [bytes = std::move(bytes)](std::uint64_t offset, std::span<std::uint8_t> out) {
        // There is no bounds check: `offset + out.size()` must not pass the end of `bytes`. The
        // requests here keep to that by giving each maker's own vector size as its length.
        std::memcpy(out.data(), bytes.data() + offset, out.size());
    };
}

// `fresh` over a file loaded as `loaded`, whose shape lives in `shapeFields`.
WriteRequest RequestOf(const Bytes& fresh, const Bytes& loaded, std::vector<os::ByteRange> shapeFields = {{401, 4}},
                       bool overwrite = false)
{
    // A shape field is an offset and a length, so the default {401, 4} covers bytes 401 to 404.
    return {fresh.size(), MakerOf(fresh), {loaded.size(), MakerOf(loaded), std::move(shapeFields)}, overwrite};
}

Bytes Prefix(const Bytes& bytes, std::size_t n)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

// `fresh` over the start of `old`, the rest of `old` after it.
Bytes Over(const Bytes& old, const Bytes& fresh)
{
    Bytes expected = old;
    // std::copy does not grow the target, so `old` must be at least as long as `fresh`.
    std::copy(fresh.begin(), fresh.end(), expected.begin());
    return expected;
}

// The order is whatever the directory gives, so compare the result only with lists of one name.
// Hidden names are listed too, which is how a temporary file left behind would show up.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// The result names the file written, for the window to remember: the same
// file in place, the new one when it had to be made.
TEST(RewriteOrCreateFile, TheResultNamesTheFileWritten)
{
    TempGameDir dir;
    const Bytes old = test::RandomBytes(409, 2);
    const Bytes fresh = test::RandomBytes(409, 3);
    for (const bool present : {true, false}) {
        if (present) {
            dir.writeFile("Save.002", old);
        }
        const WriteResult result = RewriteOrCreateFile("Save.002", RequestOf(fresh, old));
        ASSERT_TRUE(result.status.ok) << result.status.message;
        os::FileId id;
        ASSERT_EQ(os::IdentityOfPath(dir.path() / "Save.002", id), 0);
        EXPECT_EQ(result.file, id) << present;
        fs::remove(dir.path() / "Save.002");
    }
}

TEST(RewriteOrCreateFile, RewritesFromTheFirstByteWithoutTruncating)
{
    // With 1000 bytes on disk and 409 written, bytes 409 to 999 must survive. With 409 the new
    // bytes cover the file exactly.
    for (const std::size_t before : {1000U, 409U}) {
        TempGameDir dir;
        const Bytes old = test::RandomBytes(before, 2);
        const Bytes fresh = test::RandomBytes(409, 3);
        dir.writeFile("Save.002", old);

#ifndef _WIN32
        struct stat was {};
        ::stat("Save.002", &was);
#endif
        // Only the first 409 bytes count as loaded, so the tail of the longer file is not a
        // difference and the result is still AsLoaded.
        const WriteResult result = RewriteOrCreateFile("Save.002", RequestOf(fresh, Prefix(old, 409)));
        ASSERT_TRUE(result.status.ok) << before << ": " << result.status.message;
        EXPECT_EQ(result.writtenAs, WrittenAs::InPlace);
        EXPECT_EQ(result.found, OnDisk::AsLoaded);
        EXPECT_EQ(dir.readFile("Save.002"), Over(old, fresh)) << before;
#ifndef _WIN32
        // The same file, not a copy renamed over it.
        struct stat now {};
        ::stat("Save.002", &now);
        EXPECT_EQ(now.st_ino, was.st_ino);
#endif
    }
}

// Made whole under another name, then renamed: nothing else is left.
TEST(RewriteOrCreateFile, AMissingFileIsCreatedWholeUnderItsOwnName)
{
    TempGameDir dir;
    const Bytes fresh = test::RandomBytes(827, 4);
    const WriteResult result = RewriteOrCreateFile("Save.006", RequestOf(fresh, fresh));
    ASSERT_TRUE(result.status.ok) << result.status.message;
    EXPECT_EQ(result.writtenAs, WrittenAs::NewFile);
    EXPECT_EQ(dir.readFile("Save.006"), fresh);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"Save.006"});
}

// `overwrite` is the permission given and `written` the outcome expected. They differ on purpose:
// permission gets past OtherBytes but never past OtherShape, and AsLoaded needs none.
struct CompareCase {
    const char* label;
    Bytes (*onDisk)(const Bytes& loaded); // what another program left there
    bool overwrite;
    OnDisk found;
    bool written;
};

void PrintTo(const CompareCase& c, std::ostream* out)
{
    *out << c.label;
}

class CompareBeforeWriteTest : public ::testing::TestWithParam<CompareCase> {};

// Every byte about to be overwritten is compared, not only the counts; a
// layout longer than one chunk has its shape field across the chunk's end.
TEST_P(CompareBeforeWriteTest, WritesOnlyOverWhatItMayWriteOver)
{
    const CompareCase& c = GetParam();
    constexpr std::size_t kSize = (256 << 10) + 1000;
    // The field starts at 262142 and is 4 bytes long, so two of its bytes lie before the 262144
    // boundary and two after it.
    constexpr std::size_t kAcrossChunks = (256 << 10) - 2;
    TempGameDir dir;
    const Bytes loaded = test::RandomBytes(kSize, 5);
    const Bytes fresh = test::RandomBytes(kSize, 6);
    const Bytes disk = c.onDisk(loaded);
    dir.writeFile("Save.001", disk);

    const std::vector<os::ByteRange> shape = {{401, 4}, {kAcrossChunks, 4}};
    const WriteResult result = RewriteOrCreateFile("Save.001", RequestOf(fresh, loaded, shape, c.overwrite));
    EXPECT_EQ(result.status.ok, c.written) << result.status.message;
    EXPECT_EQ(result.found, c.found);
    // A refused save must leave the disk bytes untouched. A written one keeps what lay past the
    // layout, such as the 20 extra bytes of LongerThanTheLayout.
    EXPECT_TRUE(dir.readFile("Save.001") == (c.written ? Over(disk, fresh) : disk));
}

Bytes WithByte(Bytes bytes, std::size_t at)
{
    // XOR with a nonzero value changes the byte whatever it was; assigning a constant could happen
    // to match the random data.
    bytes[at] ^= 0x5A;
    return bytes;
}

// The flipped position decides the class. Byte 100 is outside both shape fields and gives
// OtherBytes; 403 is inside [401, 405), and 262145 is the last byte of the field across the
// chunks, so both give OtherShape. A file even one byte shorter than the layout is OtherShape as
// well.
INSTANTIATE_TEST_SUITE_P(
    OnDisk, CompareBeforeWriteTest,
    ::testing::Values(CompareCase{"AsLoaded", [](const Bytes& l) { return l; }, false, OnDisk::AsLoaded, true},
                      CompareCase{"LongerThanTheLayout",
                                  [](const Bytes& l) {
                                      Bytes more = l;
                                      more.resize(l.size() + 20, 7);
                                      return more;
                                  },
                                  false, OnDisk::AsLoaded, true},
                      CompareCase{"OneByteInTheLastChunk", [](const Bytes& l) { return WithByte(l, l.size() - 1); },
                                  false, OnDisk::OtherBytes, false},
                      CompareCase{"OneByteOverwritten", [](const Bytes& l) { return WithByte(l, 100); }, true,
                                  OnDisk::OtherBytes, true},
                      CompareCase{"FirstCount", [](const Bytes& l) { return WithByte(l, 403); }, false,
                                  OnDisk::OtherShape, false},
                      CompareCase{"CountAcrossTwoChunks", [](const Bytes& l) { return WithByte(l, (256 << 10) + 1); },
                                  true, OnDisk::OtherShape, false},
                      CompareCase{"ShorterThanTheLayout", [](const Bytes& l) { return Prefix(l, l.size() - 1); }, true,
                                  OnDisk::OtherShape, false},
                      CompareCase{"Empty", [](const Bytes&) { return Bytes{}; }, true, OnDisk::OtherShape, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RenameNoReplace, NeverReplacesAnExistingFile)
{
    TempGameDir dir;
    const Bytes mine = test::RandomBytes(10, 7);
    const Bytes theirs = test::RandomBytes(10, 8);
    dir.writeFile("new.tmp", mine);
    dir.writeFile("Save.001", theirs);
    // The error comes back as the return value, with 0 for success. After the refusal both files
    // must be intact, and the second rename below relies on new.tmp still being there.
    EXPECT_EQ(os::RenameNoReplace(dir.path() / "new.tmp", dir.path() / "Save.001"), EEXIST);
    EXPECT_EQ(dir.readFile("Save.001"), theirs);
    EXPECT_EQ(dir.readFile("new.tmp"), mine);

    EXPECT_EQ(os::RenameNoReplace(dir.path() / "new.tmp", dir.path() / "Save.002"), 0);
    EXPECT_EQ(dir.readFile("Save.002"), mine);
    EXPECT_FALSE(dir.exists("new.tmp"));
}

#ifndef _WIN32
// `make` puts the obstacle at the given path, and `reason` is a piece of text that the refusal's
// message must contain.
struct WriteRefusalCase {
    const char* label;
    void (*make)(const fs::path& file);
    const char* reason;
};

void PrintTo(const WriteRefusalCase& c, std::ostream* out)
{
    *out << c.label;
}

class WriteRefusalTest : public ::testing::TestWithParam<WriteRefusalCase> {};

// Nothing is opened for writing, nothing created, and what was there stays:
// /dev/zero once took a save without a word.
TEST_P(WriteRefusalTest, IsRefusedSayingWhyAndLeftAsItWas)
{
    TempGameDir dir;
    const fs::path file = dir.path() / "Save.001";
    GetParam().make(file);
    // symlink_status looks at the link itself. Following it would report the device for a link to
    // /dev/zero, and could not resolve the link that points to itself.
    const fs::file_status before = fs::symlink_status(file);
    // These are the same 409 zero bytes that the ReadOnly case writes, so that file is refused for
    // its permissions and not for differing content.
    const Bytes fresh(409, 0);

    const WriteResult result = RewriteOrCreateFile("Save.001", RequestOf(fresh, fresh));
    EXPECT_FALSE(result.status.ok);
    EXPECT_NE(result.status.message.find("Save.001"), std::string::npos) << result.status.message;
    EXPECT_NE(result.status.message.find(GetParam().reason), std::string::npos) << result.status.message;
    EXPECT_EQ(fs::symlink_status(file).type(), before.type());
    // A temporary file, or a second file made beside the obstacle, would appear here as an extra
    // entry.
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"Save.001"});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WriteRefusalTest,
    ::testing::Values(WriteRefusalCase{"Folder", [](const fs::path& f) { fs::create_directory(f); }, "폴더"},
                      WriteRefusalCase{"Pipe", test::MakePipe, "파이프"},
                      WriteRefusalCase{"Socket", test::MakeSocket, "소켓"},
                      WriteRefusalCase{"Zero", [](const fs::path& f) { test::MakeLink(f, "/dev/zero"); }, "장치"},
                      WriteRefusalCase{"Urandom", [](const fs::path& f) { test::MakeLink(f, "/dev/urandom"); }, "장치"},
                      WriteRefusalCase{"Full", [](const fs::path& f) { test::MakeLink(f, "/dev/full"); }, "장치"},
                      WriteRefusalCase{"ReadOnly",
                                       [](const fs::path& f) {
                                           // The unnamed stream is closed at the end of this
                                           // statement, so the bytes are in the file before its
                                           // write permission goes.
                                           std::ofstream(f).write(std::string(409, '\0').data(), 409);
                                           fs::permissions(f, fs::perms::owner_read | fs::perms::group_read);
                                       },
                                       "읽기 전용"},
                      WriteRefusalCase{"LinkToNothing", [](const fs::path& f) { test::MakeLink(f, "gone/Save.001"); },
                                       "이미 있습니다"},
                      WriteRefusalCase{"LinkToItself", [](const fs::path& f) { test::MakeLink(f, "Save.001"); },
                                       "링크"}),
    [](const auto& info) { return std::string(info.param.label); });

// The disk "fills" 600 bytes in: the save changes bytes at 50 (written) and
// from 700 (refused), its journal is smaller than that. What the file held
// goes back: the loaded bytes, or another program's when the player chose to
// write over them.
TEST(RewriteOrCreateFile, AWriteFailingPartWayPutsBackWhatWasThere)
{
    for (const bool overTheirs : {false, true}) {
        TempGameDir dir;
        const Bytes loaded = test::RandomBytes(819, 9);
        // Byte 51 lies between the two edits at 50 and 52, and `fresh` holds the loaded value
        // there. With their byte on disk, putting back the loaded bytes would leave 51 wrong, so
        // this shows that the bytes actually found on disk are the ones restored.
        const Bytes onDisk = overTheirs ? WithByte(loaded, 51) : loaded;
        Bytes fresh = WithByte(WithByte(loaded, 50), 52);
        // Bytes 700 to 818 all lie past the 600 byte limit, while those at 50 to 52 lie below it
        // and can be both written and put back.
        std::fill(fresh.begin() + 700, fresh.end(), std::uint8_t{0x33});
        dir.writeFile("Save.001", onDisk);
        WriteResult result;
        {
            // The limit covers just the save, including its attempt to put the bytes back;
            // `result` is declared outside so that the checks run after this scope ends.
            const test::FileSizeLimit full(600);
            result = RewriteOrCreateFile("Save.001", RequestOf(fresh, loaded, {{401, 4}}, true));
        }
        EXPECT_FALSE(result.status.ok) << overTheirs;
        EXPECT_NE(result.status.message.find("쓰는 중 오류"), std::string::npos) << result.status.message;
        // The message must report the write error without adding that the old content could not be
        // put back.
        EXPECT_EQ(result.status.message.find("되돌리지는 못했습니다"), std::string::npos) << result.status.message;
        EXPECT_TRUE(dir.readFile("Save.001") == onDisk) << overTheirs;
    }
}
#endif

} // namespace
} // namespace karben
