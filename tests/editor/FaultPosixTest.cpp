// File faults through the window that only POSIX can make: the save file
// replaced by a pipe, a socket or a link to a device, to an unreadable file,
// to a missing file or to itself, and a disk that fills part-way through a
// save.
// The tests run as root, so permissions alone cannot make a file unreadable.

#include "FaultCases.h"

#ifndef _WIN32

#include "fileio/FileWrite.h"
#include "support/FaultyOs.h"
#include "support/FileSizeLimit.h"
#include "support/NotRegularFiles.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace karben::test {
namespace {

namespace fs = std::filesystem;

// Reading it at offset 0 fails with EIO, for root too.
const fs::path kUnreadable = "/proc/self/mem";

void linkToUnreadable(const fs::path& file)
{
    fs::create_symlink(kUnreadable, file);
}

::testing::AssertionResult IsLinkTo(const fs::path& file, const fs::path& target)
{
    if (!fs::is_symlink(file)) {
        return ::testing::AssertionFailure() << file << " is no longer a link";
    }
    if (fs::read_symlink(file) != target) {
        return ::testing::AssertionFailure() << file << " now links to " << fs::read_symlink(file);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsPipe(const fs::path& file)
{
    if (!fs::is_fifo(fs::symlink_status(file))) {
        return ::testing::AssertionFailure() << file << " is no longer a pipe";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsSocket(const fs::path& file)
{
    if (!fs::is_socket(fs::symlink_status(file))) {
        return ::testing::AssertionFailure() << file << " is no longer a socket";
    }
    return ::testing::AssertionSuccess();
}

void linkToDevice(const fs::path& file, const char* device)
{
    fs::remove(file);
    MakeLink(file, device);
}

INSTANTIATE_TEST_SUITE_P(
    PosixFaults, SaveFaultTest,
    ::testing::Values(
        // A device was written to, or read back as zeros of the same shape;
        // now it is refused before it is opened for writing.
        SaveFaultCase{"LinkToFullDevice", true, [](const fs::path& file) { linkToDevice(file, "/dev/full"); },
                      "파일이 아니라 장치입니다",
                      [](const fs::path& file, const Bytes&, const Bytes&) { return IsLinkTo(file, "/dev/full"); }},
        SaveFaultCase{"LinkToZeroDevice", true, [](const fs::path& file) { linkToDevice(file, "/dev/zero"); },
                      "파일이 아니라 장치입니다",
                      [](const fs::path& file, const Bytes&, const Bytes&) { return IsLinkTo(file, "/dev/zero"); }},
        SaveFaultCase{"LinkToRandomDevice", false, [](const fs::path& file) { linkToDevice(file, "/dev/urandom"); },
                      "파일이 아니라 장치입니다",
                      [](const fs::path& file, const Bytes&, const Bytes&) { return IsLinkTo(file, "/dev/urandom"); }},
        SaveFaultCase{"Socket", false, [](const fs::path& file) { replaceBy(file, MakeSocket); },
                      "파일이 아니라 소켓입니다",
                      [](const fs::path& file, const Bytes&, const Bytes&) { return IsSocket(file); }},
        SaveFaultCase{"LinkToUnreadable", false, [](const fs::path& file) { replaceBy(file, linkToUnreadable); },
                      "입출력 오류",
                      [](const fs::path& file, const Bytes&, const Bytes&) { return IsLinkTo(file, kUnreadable); }},
        // Creating the file would create the link's target somewhere else.
        SaveFaultCase{"LinkToMissingFile", false,
                      [](const fs::path& file) {
                          replaceBy(file, [](const fs::path& f) { fs::create_symlink("gone/Save.001", f); });
                      },
                      "이미 있습니다",
                      [](const fs::path& file, const Bytes&, const Bytes&) { return IsLinkTo(file, "gone/Save.001"); }},
        SaveFaultCase{
            "LinkToItself", false,
            [](const fs::path& file) { replaceBy(file, [](const fs::path& f) { fs::create_symlink("Save.001", f); }); },
            "링크", [](const fs::path& file, const Bytes&, const Bytes&) { return IsLinkTo(file, "Save.001"); }},
        SaveFaultCase{"Pipe", false, [](const fs::path& file) { replaceBy(file, MakePipe); }, "파이프",
                      [](const fs::path& file, const Bytes&, const Bytes&) { return IsPipe(file); }}),
    [](const auto& info) { return std::string(info.param.label); });

class SaveFaultsTest : public FaultFixture {};

// The disk fills after the first 99 bytes, two bytes into the money: the
// journal of the old bytes does not fit, so the save stops before its first
// byte, and says why.
TEST_F(SaveFaultsTest, WriteFailingPartWayPutsTheOldBytesBack)
{
    const BuiltSave built = SmallSave();
    const auto [edited, expected] = openAndEdit(built);
    {
        const FileSizeLimit full(built.offsets.money + 2);
        clickSave();
    }
    // The message names the state folder too, a path in Latin letters.
    const std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Save.001 파일을 저장할 수 없습니다: 저장이 중간에 끊길 때 "
                                                           "되돌릴 기록을 ")))
        << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.endsWith(QStringLiteral("파일이 너무 큽니다. 파일은 바꾸지 않았습니다.")))
        << messages[0].text.toStdString();
    const std::size_t lost = BytesLostOrChanged(built.bytes, readSave(1));
    EXPECT_EQ(lost, 0u);
    EXPECT_TRUE(SameWindow(expected, windowState()));

    clickSave();
    EXPECT_TRUE(takeMessages().empty());
    const std::size_t lostAfter = BytesLostOrChanged(edited, readSave(1));
    EXPECT_EQ(lostAfter, 0u);
    countBytesLostOrChanged(lost + lostAfter);
}

// Another program writes into the save while "저장" writes it: the window
// says so and never that it saved, the file keeps that program's bytes, and
// the edits and the "*" stay.
TEST_F(SaveFaultsTest, AWriteByAnotherProgramDuringTheSaveIsSaid)
{
    const BuiltSave built = SmallSave();
    const auto [edited, expected] = openAndEdit(built);
    const std::size_t layout = built.offsets.end;
    const auto bytesOf = [](const Bytes& bytes) {
        return [bytes](std::uint64_t offset, std::span<std::uint8_t> out) {
            std::memcpy(out.data(), bytes.data() + offset, out.size());
        };
    };
    const WriteRequest same{layout, bytesOf(edited), {layout, bytesOf(built.bytes), {}}};
    // The calls of the same save, counted with the journal folder made.
    std::vector<OsCall> calls;
    for (int round = 0; round < 2; ++round) {
        FaultyOs os;
        ASSERT_TRUE(RewriteOrCreateFile("Save.001", same).status.ok);
        calls = os.calls();
        writeSave(1, built.bytes);
    }
    const auto lock = std::find(calls.begin(), calls.end(), OsCall::Lock);
    ASSERT_NE(lock, calls.end());
    Bytes theirs = built.bytes;
    theirs[3] ^= 0x40; // in the header, which no box shows
    {
        FaultyOs os({static_cast<std::size_t>(lock - calls.begin()) + 1, FaultKind::Before, 0, [&] {
                         std::fstream out("Save.001", std::ios::binary | std::ios::in | std::ios::out);
                         out.seekp(3);
                         out.put(static_cast<char>(theirs[3]));
                     }});
        clickSave();
        EXPECT_TRUE(os.fired());
    }
    const std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              QStringLiteral("Save.001 파일을 저장할 수 없습니다: 저장하는 동안 다른 프로그램이 "
                             "파일을 바꿨습니다. 이 저장이 쓴 부분은 되돌렸습니다. 편집한 내용은 "
                             "저장되지 않았습니다."));
    EXPECT_EQ(readSave(1), theirs);
    EXPECT_TRUE(SameWindow(expected, windowState()));
}

::testing::AssertionResult LinksToUnreadable(const fs::path& file)
{
    return IsLinkTo(file, kUnreadable);
}

INSTANTIATE_TEST_SUITE_P(
    PosixFaults, LoadFaultTest,
    ::testing::Values(
        LoadFaultCase{"UnreadableByMenu", Reader::Menu, linkToUnreadable, "입출력 오류", LinksToUnreadable},
        LoadFaultCase{"UnreadableByReread", Reader::Reread, [](const fs::path& f) { replaceBy(f, linkToUnreadable); },
                      "입출력 오류", LinksToUnreadable},
        // /dev/zero once loaded as an empty save after reading 256 MB.
        LoadFaultCase{"ZeroDeviceByMenu", Reader::Menu, [](const fs::path& f) { MakeLink(f, "/dev/zero"); },
                      "파일이 아니라 장치입니다", [](const fs::path& f) { return IsLinkTo(f, "/dev/zero"); }},
        LoadFaultCase{"RandomDeviceByReread", Reader::Reread,
                      [](const fs::path& f) { linkToDevice(f, "/dev/urandom"); }, "파일이 아니라 장치입니다",
                      [](const fs::path& f) { return IsLinkTo(f, "/dev/urandom"); }},
        LoadFaultCase{"FullDeviceByReread", Reader::Reread, [](const fs::path& f) { linkToDevice(f, "/dev/full"); },
                      "파일이 아니라 장치입니다", [](const fs::path& f) { return IsLinkTo(f, "/dev/full"); }},
        LoadFaultCase{"SocketByMenu", Reader::Menu, MakeSocket, "파일이 아니라 소켓입니다", IsSocket},
        LoadFaultCase{"SocketByReread", Reader::Reread, [](const fs::path& f) { replaceBy(f, MakeSocket); },
                      "파일이 아니라 소켓입니다", IsSocket},
        LoadFaultCase{"PipeByMenu", Reader::Menu, MakePipe, "파이프", IsPipe},
        LoadFaultCase{"PipeByReread", Reader::Reread, [](const fs::path& f) { replaceBy(f, MakePipe); }, "파이프",
                      IsPipe}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- the item table present but unreadable at start-up ---------------------

struct TableFaultCase {
    const char* label;
    void (*inflict)(const fs::path& table);
    const char* reason;
};

void PrintTo(const TableFaultCase& fault, std::ostream* out)
{
    *out << fault.label;
}

class UnreadableItemTableTest : public FaultFixture, public ::testing::WithParamInterface<TableFaultCase> {};

TEST_P(UnreadableItemTableTest, ShowsTheMessageAndNeverTheWindow)
{
    const fs::path table = m_dir.path() / "data" / "item.itm";
    fs::create_directories(table.parent_path());
    GetParam().inflict(table);

    m_editor = std::make_unique<KarbenEditor>();
    EXPECT_FALSE(m_editor->runLoad());
    EXPECT_TRUE(
        NamesFileAndReason(takeMessages(), QStringLiteral("data\\item.itm"), QString::fromUtf8(GetParam().reason)));
    EXPECT_FALSE(m_editor->isVisible());
    EXPECT_EQ(m_editor->windowHandle(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Faults, UnreadableItemTableTest,
                         ::testing::Values(TableFaultCase{"LinkToUnreadable", linkToUnreadable, "입출력 오류"},
                                           TableFaultCase{"Pipe", MakePipe, "파이프"}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace karben::test

#endif
