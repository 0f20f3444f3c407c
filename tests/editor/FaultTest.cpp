// File faults through the window: the save file made read-only, replaced by a
// folder, a pipe, a socket or a link to a device, deleted, unreadable, failing
// part-way, or rewritten by another program. Each fault must give a message that names
// the file and the reason, leave the file as the fault left it, and leave the
// window on the previous load. Then the fault is mended and "저장" must write
// exactly the edited file. The faults are made the POSIX way (the tests run
// as root, so permissions alone cannot make a file unreadable).

#include "FaultFixture.h"

#ifndef _WIN32

#include "savedata/SaveGame.h"
#include "support/FileSizeLimit.h"
#include "support/SpecialFiles.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>

namespace karben::test {
namespace {

namespace fs = std::filesystem;

// Reading it at offset 0 fails with EIO, for root too.
const fs::path kUnreadable = "/proc/self/mem";

void makePipe(const fs::path& file)
{
    if (::mkfifo(file.c_str(), 0644) != 0) {
        throw std::runtime_error("mkfifo failed");
    }
}

void makeFolder(const fs::path& file)
{
    fs::create_directory(file);
}

void linkToUnreadable(const fs::path& file)
{
    fs::create_symlink(kUnreadable, file);
}

void replaceBy(const fs::path& file, void (*make)(const fs::path&))
{
    fs::remove(file);
    make(file);
}

::testing::AssertionResult HoldsBytes(const fs::path& file, const Bytes& expected)
{
    if (!fs::is_regular_file(fs::symlink_status(file))) {
        return ::testing::AssertionFailure() << file << " is no longer a plain file";
    }
    std::ifstream in(file, std::ios::binary);
    const Bytes now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t changed = BytesLostOrChanged(expected, now);
    if (changed != 0) {
        return ::testing::AssertionFailure() << changed << " bytes of " << file << " lost or changed";
    }
    return ::testing::AssertionSuccess();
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

::testing::AssertionResult IsEmptyFolder(const fs::path& file)
{
    if (!fs::is_directory(fs::symlink_status(file)) || !fs::is_empty(file)) {
        return ::testing::AssertionFailure() << file << " is no longer an empty folder";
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

// ---- "저장" meets a fault --------------------------------------------------

struct SaveFaultCase {
    const char* label;
    // A save whose counts are all 0: zeros read from a device then have the
    // same shape, so the write itself is reached.
    bool emptySave;
    void (*inflict)(const fs::path& file);
    const char* reason; // in the message; null when the save goes through
    ::testing::AssertionResult (*onDiskAfter)(const fs::path& file, const Bytes& original, const Bytes& layout);
};

void PrintTo(const SaveFaultCase& fault, std::ostream* out)
{
    *out << fault.label;
}

class SaveFaultTest : public FaultFixture, public ::testing::WithParamInterface<SaveFaultCase> {};

TEST_P(SaveFaultTest, KeepsTheFileAndTheWindowThenSavesOnceMended)
{
    const SaveFaultCase& fault = GetParam();
    const BuiltSave built = fault.emptySave ? EmptySave() : SmallSave();
    const fs::path file = m_dir.path() / "Save.001";
    writeSave(1, built.bytes);
    startEditor();
    openSlot(1);
    ASSERT_TRUE(takeMessages().empty());
    const Bytes edited = typeEdits(built);
    const Bytes layout = LayoutOf(edited, built.offsets.end);
    WindowState expected = windowState();
    // The model stays as loaded until a save has gone through: it is what
    // the next save compares the file with.
    if (fault.reason == nullptr) {
        expected.model = layout;
    }

    fault.inflict(file);
    clickSave();
    if (fault.reason != nullptr) {
        EXPECT_TRUE(NamesFileAndReason(takeMessages(), QStringLiteral("Save.001"), QString::fromUtf8(fault.reason)));
    } else {
        EXPECT_TRUE(takeMessages().empty());
    }
    EXPECT_TRUE(fault.onDiskAfter(file, built.bytes, layout));
    EXPECT_TRUE(SameWindow(expected, windowState()));

    // Mended, the same window writes the edited file: nothing was lost.
    Bytes mended = edited;
    if (fault.reason == nullptr) {
        mended = layout; // recreated: the bytes after the layout went with the old file
    } else {
        // Read-only or not, the folder's permission is what lets it go.
        fs::remove_all(file);
        writeSave(1, built.bytes);
    }
    clickSave();
    EXPECT_TRUE(takeMessages().empty());
    const std::size_t lost = BytesLostOrChanged(mended, readSave(1));
    countBytesLostOrChanged(lost);
    EXPECT_EQ(lost, 0u);
}

::testing::AssertionResult Unchanged(const fs::path& file, const Bytes& original, const Bytes&)
{
    return HoldsBytes(file, original);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFaultTest,
    ::testing::Values(
        SaveFaultCase{"ReadOnly", false,
                      [](const fs::path& file) {
                          fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
                      },
                      "읽기 전용", Unchanged},
        SaveFaultCase{"Folder", false, [](const fs::path& file) { replaceBy(file, makeFolder); }, "폴더",
                      [](const fs::path& file, const Bytes&, const Bytes&) { return IsEmptyFolder(file); }},
        SaveFaultCase{"Deleted", false, [](const fs::path& file) { fs::remove(file); }, nullptr,
                      [](const fs::path& file, const Bytes&, const Bytes& layout) { return HoldsBytes(file, layout); }},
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
        SaveFaultCase{"Pipe", false, [](const fs::path& file) { replaceBy(file, makePipe); }, "파이프",
                      [](const fs::path& file, const Bytes&, const Bytes&) { return IsPipe(file); }}),
    [](const auto& info) { return std::string(info.param.label); });

class SaveFaultsTest : public FaultFixture {};

// The disk fills after the first 99 bytes, two bytes into the money: the
// bytes already written must be put back.
TEST_F(SaveFaultsTest, WriteFailingPartWayPutsTheOldBytesBack)
{
    const BuiltSave built = SmallSave();
    writeSave(1, built.bytes);
    startEditor();
    openSlot(1);
    const Bytes edited = typeEdits(built);
    const WindowState expected = windowState();
    {
        const FileSizeLimit full(built.offsets.money + 2);
        clickSave();
    }
    EXPECT_TRUE(NamesFileAndReason(takeMessages(), QStringLiteral("Save.001"), QStringLiteral("쓰는 중 오류")));
    const std::size_t lost = BytesLostOrChanged(built.bytes, readSave(1));
    EXPECT_EQ(lost, 0u);
    EXPECT_TRUE(SameWindow(expected, windowState()));

    clickSave();
    EXPECT_TRUE(takeMessages().empty());
    const std::size_t lostAfter = BytesLostOrChanged(edited, readSave(1));
    EXPECT_EQ(lostAfter, 0u);
    countBytesLostOrChanged(lost + lostAfter);
}

// ---- another program rewrote the file since the load -----------------------

enum class Outcome {
    Refused, // another shape: never written over
    Asked,   // the same shape, other bytes: written over only when the player says so
    Written, // the layout as loaded: written at once
};

struct RewriteCase {
    const char* label;
    Bytes (*rewrite)(const BuiltSave& loaded);
    Outcome outcome;
};

void PrintTo(const RewriteCase& rewrite, std::ostream* out)
{
    *out << rewrite.label;
}

class RewrittenOnDiskTest : public FaultFixture, public ::testing::WithParamInterface<RewriteCase> {
protected:
    // One question, the one "저장" asks before writing over another program's save.
    void expectOverwriteQuestion()
    {
        const std::vector<Question> questions = takeQuestions();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text, QStringLiteral("다른 프로그램이 Save.001을 바꿨습니다. 덮어쓸까요?"));
        EXPECT_EQ(questions[0].choices, (std::vector<Answer>{Answer::Yes, Answer::No}));
        EXPECT_EQ(questions[0].defaultAnswer, Answer::No);
    }
};

// Once the game's new save of the same shape was replaced by the old load
// plus the edit, without a word.
TEST_P(RewrittenOnDiskTest, SaveWritesOverItOnlyWhenItMay)
{
    const RewriteCase& rewrite = GetParam();
    const BuiltSave built = SmallSave();
    writeSave(1, built.bytes);
    startEditor();
    openSlot(1);
    const Bytes edited = LayoutOf(typeEdits(built), built.offsets.end);
    WindowState expected = windowState();
    expected.model = LayoutOf(built.bytes, built.offsets.end);

    const Bytes other = rewrite.rewrite(built);
    writeSave(1, other);
    // Ours over theirs; whatever they put after the layout stays.
    Bytes overwritten = other;
    overwritten.resize(std::max(other.size(), edited.size()));
    std::copy(edited.begin(), edited.end(), overwritten.begin());

    if (rewrite.outcome == Outcome::Asked) {
        // No (the default): nothing written, the edits kept in the boxes,
        // the model as loaded.
        answerNext(Answer::No);
        clickSave();
        expectOverwriteQuestion();
        EXPECT_TRUE(takeMessages().empty());
        EXPECT_EQ(BytesLostOrChanged(other, readSave(1)), 0u);
        EXPECT_TRUE(SameWindow(expected, windowState()));
        answerNext(Answer::Yes);
    }
    clickSave();

    Bytes onDisk = overwritten;
    if (rewrite.outcome == Outcome::Refused) {
        EXPECT_TRUE(NamesFileAndReason(takeMessages(), QStringLiteral("Save.001"), QStringLiteral("바뀌었습니다")));
        onDisk = other;
    } else {
        if (rewrite.outcome == Outcome::Asked) {
            expectOverwriteQuestion();
        }
        EXPECT_TRUE(takeMessages().empty());
        expected.model = edited;
    }
    EXPECT_TRUE(takeQuestions().empty());
    const std::size_t lost = BytesLostOrChanged(onDisk, readSave(1));
    countBytesLostOrChanged(lost);
    EXPECT_EQ(lost, 0u);
    EXPECT_TRUE(SameWindow(expected, windowState()));
}

Bytes WithCharacters(std::vector<CharacterContents> characters, int items = 2)
{
    return BuildSaveFile(MakeContents(NumberedItems(items), std::move(characters), 1)).bytes;
}

Bytes WithByteChanged(const BuiltSave& loaded, std::size_t offset)
{
    Bytes bytes = loaded.bytes;
    bytes.at(offset) ^= 0x01;
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RewrittenOnDiskTest,
    ::testing::Values(
        RewriteCase{"MoreItems", [](const BuiltSave&) { return WithCharacters({Character("X", 1, 2)}, 3); },
                    Outcome::Refused},
        RewriteCase{"FewerItems", [](const BuiltSave&) { return WithCharacters({Character("X", 1, 2)}, 1); },
                    Outcome::Refused},
        RewriteCase{"NegativeItemCount",
                    [](const BuiltSave&) {
                        SaveContents contents = MakeContents({}, {Character("X", 1, 2)});
                        contents.itemCount = -2;
                        return BuildSaveFile(contents).bytes;
                    },
                    Outcome::Refused},
        RewriteCase{"MoreCharacters",
                    [](const BuiltSave&) {
                        return WithCharacters({Character("X", 1, 2), Character("Y", 1)});
                    },
                    Outcome::Refused},
        RewriteCase{"NoCharacters", [](const BuiltSave&) { return WithCharacters({}); }, Outcome::Refused},
        RewriteCase{"OtherExtraCount", [](const BuiltSave&) { return WithCharacters({Character("X", 1, 3)}); },
                    Outcome::Refused},
        // The same counts, but the layout no longer fits in the file.
        RewriteCase{"CutInsideTheLayout", [](const BuiltSave& loaded) { return LayoutOf(loaded.bytes, 700); },
                    Outcome::Refused},
        RewriteCase{"SameCountsOtherBytes",
                    [](const BuiltSave&) {
                        SaveContents contents = MakeContents(NumberedItems(2), {Character("X", 5, 2)}, 3);
                        contents.seed = 99;
                        contents.trailingBytes = 50;
                        return BuildSaveFile(contents).bytes;
                    },
                    Outcome::Asked},
        RewriteCase{"OnlyTheMoney",
                    [](const BuiltSave& loaded) { return WithByteChanged(loaded, loaded.offsets.money); },
                    Outcome::Asked},
        RewriteCase{"OnlyAByteTheEditorNeverShows", [](const BuiltSave& loaded) { return WithByteChanged(loaded, 3); },
                    Outcome::Asked},
        RewriteCase{"OnlyAfterTheLayout",
                    [](const BuiltSave& loaded) { return WithByteChanged(loaded, loaded.offsets.end + 5); },
                    Outcome::Written},
        RewriteCase{"SameCountsNothingAfter",
                    [](const BuiltSave& loaded) { return LayoutOf(loaded.bytes, loaded.offsets.end); },
                    Outcome::Written}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- "다시 읽기" and the menu meet a file that cannot be read ----------------

enum class Reader { Menu, Reread };

struct LoadFaultCase {
    const char* label;
    Reader reader; // the menu opens Save.002 with Save.001 loaded; "다시 읽기" reads Save.001
    void (*inflict)(const fs::path& file);
    const char* reason; // null: the missing-file message
    ::testing::AssertionResult (*onDiskAfter)(const fs::path& file);
};

void PrintTo(const LoadFaultCase& fault, std::ostream* out)
{
    *out << fault.label;
}

class LoadFaultTest : public FaultFixture, public ::testing::WithParamInterface<LoadFaultCase> {};

TEST_P(LoadFaultTest, KeepsThePreviousLoadAndCreatesNothing)
{
    const LoadFaultCase& fault = GetParam();
    const BuiltSave built = SmallSave();
    writeSave(1, built.bytes);
    startEditor();
    openSlot(1);
    const Bytes edited = typeEdits(built);
    const WindowState expected = windowState();

    const int slot = fault.reader == Reader::Menu ? 2 : 1;
    const fs::path file = m_dir.path() / SlotName(slot).toStdString();
    fault.inflict(file);
    if (fault.reader == Reader::Menu) {
        openSlot(2);
    } else {
        clickReread();
    }
    const std::vector<CaughtMessage> messages = takeMessages();
    if (fault.reason != nullptr) {
        EXPECT_TRUE(NamesFileAndReason(messages, SlotName(slot), QString::fromUtf8(fault.reason)));
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, QStringLiteral("세이브 파일(%1)이 없습니다").arg(SlotName(slot)));
    }
    EXPECT_TRUE(fault.onDiskAfter(file));
    EXPECT_TRUE(SameWindow(expected, windowState()));

    // Still on Save.001, edits and all.
    fs::remove_all(m_dir.path() / "Save.001");
    writeSave(1, built.bytes);
    clickSave();
    EXPECT_TRUE(takeMessages().empty());
    const std::size_t lost = BytesLostOrChanged(edited, readSave(1));
    countBytesLostOrChanged(lost);
    EXPECT_EQ(lost, 0u);
}

::testing::AssertionResult LinksToUnreadable(const fs::path& file)
{
    return IsLinkTo(file, kUnreadable);
}

::testing::AssertionResult Absent(const fs::path& file)
{
    if (fs::exists(fs::symlink_status(file))) {
        return ::testing::AssertionFailure() << file << " was created";
    }
    return ::testing::AssertionSuccess();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LoadFaultTest,
    ::testing::Values(
        LoadFaultCase{"FolderByMenu", Reader::Menu, makeFolder, nullptr, IsEmptyFolder},
        LoadFaultCase{"FolderByReread", Reader::Reread, [](const fs::path& f) { replaceBy(f, makeFolder); }, nullptr,
                      IsEmptyFolder},
        LoadFaultCase{"DeletedByReread", Reader::Reread, [](const fs::path& f) { fs::remove(f); }, nullptr, Absent},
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
        LoadFaultCase{"PipeByMenu", Reader::Menu, makePipe, "파이프", IsPipe},
        LoadFaultCase{"PipeByReread", Reader::Reread, [](const fs::path& f) { replaceBy(f, makePipe); }, "파이프",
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
                                           TableFaultCase{"Pipe", makePipe, "파이프"}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace karben::test

#endif
