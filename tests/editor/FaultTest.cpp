// File faults through the window that every system can make: the save file
// made read-only, replaced by a folder, deleted, rewritten by another program
// and, on Windows, held open by another program. Each fault must give a
// message that names the file and the reason, leave the file as the fault
// left it, and leave the window on the previous load. Then the fault is
// mended and "저장" must write exactly the edited file. The faults only POSIX
// can make are in FaultPosixTest.cpp.

#include "FaultCases.h"

#include "fileio/OsFile.h"
#include "savedata/SaveGame.h"

#include <algorithm>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

namespace karben::test {
namespace {

namespace fs = std::filesystem;

os::FileId IdentityOf(const fs::path& file)
{
    os::FileId id;
    EXPECT_EQ(os::IdentityOfPath(file, id), 0) << file;
    return id;
}

// Whether the save written anew at `file` is another file than `loaded` as
// any program can tell. Always on Linux (the birth time tells); under Wine a
// file made anew may get the freed file's index and has no birth time, where
// NTFS would give it a new index.
bool MadeAnew(const fs::path& file, const os::FileId& loaded)
{
    const bool anew = !(IdentityOf(file) == loaded);
#ifndef _WIN32
    EXPECT_TRUE(anew) << file;
#endif
    return anew;
}

TEST_P(SaveFaultTest, KeepsTheFileAndTheWindowThenSavesOnceMended)
{
    const SaveFaultCase& fault = GetParam();
    const BuiltSave built = fault.emptySave ? EmptySave() : SmallSave();
    const fs::path file = m_dir.path() / "Save.001";
    auto [edited, expected] = openAndEdit(built);
    const os::FileId loaded = IdentityOf(file);
    const Bytes layout = LayoutOf(edited, built.offsets.end);
    // The model stays as loaded until a save has gone through: it is what
    // the next save compares the file with.
    if (fault.reason == nullptr) {
        expected.model = layout;
        expected.title = LoadedTitle(1);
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

    // Mended, the same window writes the edited file: nothing was lost. A
    // file made anew under the name is not the one loaded: asked first.
    Bytes mended = edited;
    if (fault.reason == nullptr) {
        mended = layout; // recreated: the bytes after the layout went with the old file
    } else {
        removeFault(file);
        writeSave(1, built.bytes);
    }
    const bool asked = fault.reason != nullptr && MadeAnew(file, loaded);
    if (asked) {
        answerNext(Answer::Yes);
    }
    clickSave();
    EXPECT_EQ(takeQuestions().size(), asked ? 1u : 0u);
    EXPECT_TRUE(takeMessages().empty());
    const std::size_t lost = BytesLostOrChanged(mended, readSave(1));
    countBytesLostOrChanged(lost);
    EXPECT_EQ(lost, 0u);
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
        SaveFaultCase{
            "Deleted", false, [](const fs::path& file) { fs::remove(file); }, nullptr,
            [](const fs::path& file, const Bytes&, const Bytes& layout) { return HoldsBytes(file, layout); }}),
    [](const auto& info) { return std::string(info.param.label); });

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
    auto [typed, expected] = openAndEdit(built);
    const Bytes edited = LayoutOf(typed, built.offsets.end);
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
        expected.title = LoadedTitle(1);
    }
    EXPECT_TRUE(takeQuestions().empty());
    const std::size_t lost = BytesLostOrChanged(onDisk, readSave(1));
    countBytesLostOrChanged(lost);
    EXPECT_EQ(lost, 0u);
    EXPECT_TRUE(SameWindow(expected, windowState()));
}

// The name was given to another file with the same bytes since the load (a
// link to it, or a copy renamed over it): a save there asks first, as for
// any file changed on disk, and "아니요" writes nothing.
TEST_F(RewrittenOnDiskTest, ANameThatLeadsToAnotherFileIsAsked)
{
    const struct {
        const char* label;
        void (*replace)(const fs::path& name, const fs::path& other);
    } cases[] = {
#ifndef _WIN32
        {"a link",
         [](const fs::path& name, const fs::path& other) {
             fs::remove(name);
             fs::create_symlink(other.filename(), name);
         }},
#endif
        {"a copy renamed over it",
         [](const fs::path& name, const fs::path& other) {
             fs::copy_file(other, "Copy.sav");
             fs::rename("Copy.sav", name);
         }},
    };
    for (const auto& c : cases) {
        const BuiltSave built = SmallSave();
        const auto [typed, shown] = openAndEdit(built);
        writeSave(2, built.bytes);
        c.replace(SlotName(1).toStdString(), SlotName(2).toStdString());
        answerNext(Answer::No);
        clickSave();
        expectOverwriteQuestion();
        EXPECT_TRUE(takeMessages().empty()) << c.label;
        EXPECT_EQ(readSave(2), built.bytes) << c.label;
        EXPECT_EQ(readSave(1), built.bytes) << c.label;
        EXPECT_TRUE(SameWindow(shown, windowState())) << c.label;
        fs::remove(SlotName(1).toStdString());
        fs::remove(SlotName(2).toStdString());
    }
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

TEST_P(LoadFaultTest, KeepsThePreviousLoadAndCreatesNothing)
{
    const LoadFaultCase& fault = GetParam();
    const BuiltSave built = SmallSave();
    const auto [edited, expected] = openAndEdit(built);
    const os::FileId loaded = IdentityOf(m_dir.path() / "Save.001");

    const int slot = fault.reader == Reader::Menu ? 2 : 1;
    const fs::path file = m_dir.path() / SlotName(slot).toStdString();
    fault.inflict(file);
    // A file that is there gets the question first (the menu's or the
    // reread's); going on reads it, which fails and so drops nothing. A
    // folder is refused before any question.
    const bool asked = fault.reason != nullptr && !fs::is_directory(file);
    if (asked) {
        answerNext(fault.reader == Reader::Menu ? Answer::Discard : Answer::Reread);
    }
    if (fault.reader == Reader::Menu) {
        openSlot(2);
    } else {
        clickReread();
    }
    EXPECT_EQ(takeQuestions().size(), asked ? 1u : 0u);
    const std::vector<CaughtMessage> messages = takeMessages();
    if (fault.reason != nullptr) {
        EXPECT_TRUE(NamesFileAndReason(messages, SlotName(slot), QString::fromUtf8(fault.reason)));
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, QStringLiteral("세이브 파일(%1)이 없습니다").arg(SlotName(slot)));
    }
    EXPECT_TRUE(fault.onDiskAfter(file));
    EXPECT_TRUE(SameWindow(expected, windowState()));

    // Still on Save.001, edits and all; made anew, it is asked about first.
    removeFault(m_dir.path() / "Save.001");
    writeSave(1, built.bytes);
    const bool anew = MadeAnew(m_dir.path() / "Save.001", loaded);
    if (anew) {
        answerNext(Answer::Yes);
    }
    clickSave();
    EXPECT_EQ(takeQuestions().size(), anew ? 1u : 0u);
    EXPECT_TRUE(takeMessages().empty());
    const std::size_t lost = BytesLostOrChanged(edited, readSave(1));
    countBytesLostOrChanged(lost);
    EXPECT_EQ(lost, 0u);
}

INSTANTIATE_TEST_SUITE_P(Faults, LoadFaultTest,
                         ::testing::Values(LoadFaultCase{"FolderByMenu", Reader::Menu, makeFolder,
                                                         "같은 이름의 폴더가 있습니다", IsEmptyFolder},
                                           LoadFaultCase{"FolderByReread", Reader::Reread,
                                                         [](const fs::path& f) { replaceBy(f, makeFolder); },
                                                         "같은 이름의 폴더가 있습니다", IsEmptyFolder},
                                           LoadFaultCase{"DeletedByReread", Reader::Reread,
                                                         [](const fs::path& f) { fs::remove(f); }, nullptr, Absent}),
                         [](const auto& info) { return std::string(info.param.label); });

#ifdef _WIN32
// ---- the game, or a backup tool, holds the save open ----------------------

class FileHeldOpenTest : public FaultFixture {};

// Open without sharing, the file cannot be written: the save says so, names
// the file and changes nothing; once the other program lets go, the same
// window saves.
TEST_F(FileHeldOpenTest, SaveIsRefusedUntilTheOtherProgramLetsGo)
{
    const BuiltSave built = SmallSave();
    const auto [edited, expected] = openAndEdit(built);

    const fs::path file = m_dir.path() / "Save.001";
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    clickSave();
    CloseHandle(held);
    EXPECT_TRUE(NamesFileAndReason(takeMessages(), QStringLiteral("Save.001"), QStringLiteral("다른 프로그램")));
    EXPECT_TRUE(HoldsBytes(file, built.bytes));
    EXPECT_TRUE(SameWindow(expected, windowState()));

    clickSave();
    EXPECT_TRUE(takeMessages().empty());
    const std::size_t lost = BytesLostOrChanged(edited, readSave(1));
    countBytesLostOrChanged(lost);
    EXPECT_EQ(lost, 0u);
}
#endif

} // namespace
} // namespace karben::test
