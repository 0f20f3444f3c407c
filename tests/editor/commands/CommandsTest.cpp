// The menu and the two buttons: opening slots, the missing-file message,
// re-reading, and what a failed read or write leaves behind.

#include "EditorTest.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

namespace karben::test {
namespace {

namespace fs = std::filesystem;

// What the window shows of the open file, to compare before and after.
struct Shown {
    QString title;
    std::string currentFile;
    QString money;
    QStringList panels; // captions of the shown panels
    QStringList rows;   // id, name and quantity of every row
    bool itemsShown = false;

    friend bool operator==(const Shown&, const Shown&) = default;
};

class CommandsTest : public EditorTest {
protected:
    Shown shown() const
    {
        Shown now{title(), m_editor->currentFile(), box(QStringLiteral("Text1"))->text(), {}, {}, false};
        for (int panel = 0; panel < 5; ++panel) {
            const auto* frame = control<QGroupBox>(QStringLiteral("Frame1(%1)").arg(panel));
            if (frame->isVisibleTo(m_editor.get())) {
                now.panels << frame->title();
            }
        }
        for (int row = 0; hasControl(QStringLiteral("cboItem(%1)").arg(row)); ++row) {
            now.rows << control<QComboBox>(QStringLiteral("cboItem(%1)").arg(row))->currentText()
                     << box(QStringLiteral("txtItemName(%1)").arg(row))->text()
                     << box(QStringLiteral("txtItemAmount(%1)").arg(row))->text();
        }
        now.itemsShown = control<QWidget>(QStringLiteral("Frame2"))->isVisibleTo(m_editor.get());
        return now;
    }

    // Save.001: two characters and three items.
    BuiltSave writeFirstSlot()
    {
        BuiltSave save =
            BuildSaveFile(MakeContents({{4, 40}, {5, 50}, {6, 60}}, {Character(kArin, 10), Character("Bo", 20)}, 777));
        writeSave(1, save.bytes);
        return save;
    }
};

struct OpenCase {
    int slot;
    int items;
    int characters;
};

void PrintTo(const OpenCase& open, std::ostream* out)
{
    *out << "slot " << open.slot << ", " << open.items << " items, " << open.characters << " characters";
}

class OpenSlotTest : public CommandsTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenSlotTest, ShowsTitlePanelsMoneyRowsAndButtons)
{
    const OpenCase wanted = GetParam();
    std::vector<CharacterContents> characters;
    for (int i = 0; i < wanted.characters; ++i) {
        characters.push_back(Character("C" + std::to_string(i), 10 * i));
    }
    writeSave(wanted.slot, BuildSaveFile(MakeContents(NumberedItems(wanted.items), characters, 4321)).bytes);
    startEditor();
    openSlot(wanted.slot);

    EXPECT_TRUE(takeMessages().empty());
    const QString name = SlotName(wanted.slot);
    EXPECT_EQ(title(), QStringLiteral("카르벤 에디터 by 하랑소 [%1]").arg(name));
    EXPECT_EQ(m_editor->currentFile(), name.toStdString());
    const Shown now = shown();
    EXPECT_EQ(now.money, QStringLiteral("4321"));
    EXPECT_EQ(now.panels.size(), wanted.characters);
    EXPECT_EQ(now.itemsShown, wanted.items > 0);
    // Without items the panel is hidden and no row has controls.
    EXPECT_EQ(now.rows.size() / 3, wanted.items);
    for (const char* shownAfterLoad : {"Label1(50)", "Text1", "Command1", "Command2"}) {
        EXPECT_TRUE(control<QWidget>(QString::fromUtf8(shownAfterLoad))->isVisible()) << shownAfterLoad;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, OpenSlotTest,
                         ::testing::Values(OpenCase{1, 3, 1}, OpenCase{3, 0, 2}, OpenCase{6, 7, 5}),
                         [](const auto& info) { return "Slot" + std::to_string(info.param.slot); });

// Hidden: the Windows attribute. A link to nothing and a link to a folder are
// the ways a slot can stand empty on Linux besides a missing file.
enum class Absence { Missing, Folder, Hidden, LinkToNothing, LinkToAFolder };

struct MissingCase {
    const char* label;
    int slot;
    Absence absence;
};

void PrintTo(const MissingCase& missing, std::ostream* out)
{
    *out << missing.label;
}

std::vector<MissingCase> MissingCases()
{
    return {
        {"Missing4", 4, Absence::Missing},
        {"Missing6", 6, Absence::Missing},
        {"Folder2", 2, Absence::Folder},
#ifdef _WIN32
        {"Hidden2", 2, Absence::Hidden},
#else
        {"LinkToNothing2", 2, Absence::LinkToNothing},
        {"LinkToAFolder2", 2, Absence::LinkToAFolder},
#endif
    };
}

class MissingSlotTest : public CommandsTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingSlotTest, ShowsTheMessageAndChangesNothing)
{
    const MissingCase wanted = GetParam();
    const QString name = SlotName(wanted.slot);
    const fs::path file = m_dir.path() / name.toStdString();
    switch (wanted.absence) {
    case Absence::Missing:
        break;
    case Absence::Folder:
        fs::create_directory(file);
        break;
    case Absence::Hidden:
#ifdef _WIN32
        writeSave(wanted.slot, BuildSaveFile(MakeContents(NumberedItems(2))).bytes);
        ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
#endif
        break;
    case Absence::LinkToNothing:
        fs::create_symlink(m_dir.path() / "gone", file);
        break;
    case Absence::LinkToAFolder:
        fs::create_directory(m_dir.path() / "folder");
        fs::create_directory_symlink(m_dir.path() / "folder", file);
        break;
    }
    // Missing or hidden: the game's words; a folder or a broken link is not
    // missing, and the message says what is there instead.
    QString expected = QStringLiteral("세이브 파일(%1)이 없습니다").arg(name);
    if (wanted.absence == Absence::Folder || wanted.absence == Absence::LinkToAFolder) {
        expected = QStringLiteral("%1 파일을 열 수 없습니다: 같은 이름의 폴더가 있습니다.").arg(name);
    } else if (wanted.absence == Absence::LinkToNothing) {
        expected = QStringLiteral("%1 파일을 열 수 없습니다: 파일 대신 링크가 있는데, 링크가 가리키는 대상이 없습니다.")
                       .arg(name);
    }
    writeFirstSlot();
    startEditor();

    // Before any load: the message, and the window stays in its design state.
    openSlot(wanted.slot);
    std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, expected);
    EXPECT_EQ(messages[0].title, QStringLiteral("카르벤 에디터"));
    EXPECT_EQ(title(), QStringLiteral("카르벤 에디터 by 하랑소"));
    EXPECT_FALSE(control<QWidget>(QStringLiteral("Command2"))->isVisibleTo(m_editor.get()));

    // After a load: everything stays on the open file, edits included.
    openSlot(1);
    typeInto(QStringLiteral("Text1"), QStringLiteral("999"));
    const Shown before = shown();
    openSlot(wanted.slot);
    messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, expected);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(m_editor->previousItemCount(), 0);

    // "저장" still writes to the open file.
    clickSave();
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(GetInt32(readSave(1), 97), 999);
    if (wanted.absence == Absence::Missing) {
        EXPECT_FALSE(saveExists(wanted.slot));
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, MissingSlotTest, ::testing::ValuesIn(MissingCases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(CommandsTest, RereadAndReopeningDropEdits)
{
    writeFirstSlot();
    startEditor();
    openSlot(1);
    const Shown loaded = shown();

    for (const int reopenBy : {0, 1}) {
        typeInto(QStringLiteral("Text1"), QStringLiteral("1"));
        typeInto(QStringLiteral("txtVal1(13)"), QStringLiteral("2"));
        typeInto(QStringLiteral("txtItemAmount(2)"), QStringLiteral("3"));
        pickItem(1, 17);
        ASSERT_NE(shown(), loaded);
        // Both ask first, the menu even for the open file.
        if (reopenBy == 0) {
            answerNext(Answer::Reread);
            clickReread();
        } else {
            answerNext(Answer::Discard);
            openSlot(1);
        }
        EXPECT_EQ(takeQuestions().size(), 1u);
        EXPECT_TRUE(takeMessages().empty());
        EXPECT_EQ(shown(), loaded) << (reopenBy == 0 ? "다시 읽기" : "the menu entry of the open file");
        EXPECT_EQ(m_editor->previousItemCount(), 3);
    }
}

TEST_F(CommandsTest, RereadOfAVanishedFileCreatesNothing)
{
    writeFirstSlot();
    startEditor();
    openSlot(1);
    typeInto(QStringLiteral("txtVal1(0)"), QStringLiteral("55"));
    const Shown before = shown();
    fs::remove(m_dir.path() / "Save.001");

    clickReread();
    const std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("세이브 파일(Save.001)이 없습니다"));
    EXPECT_EQ(messages[0].title, QStringLiteral("카르벤 에디터"));
    EXPECT_FALSE(saveExists(1));
    EXPECT_EQ(shown(), before);
}

TEST_F(CommandsTest, FailedReadKeepsTheOpenFile)
{
    const BuiltSave first = writeFirstSlot();
    // Says 50 items but holds three.
    Bytes truncated = BuildSaveFile(MakeContents(NumberedItems(3))).bytes;
    PutInt32(truncated, 401, 50);
    writeSave(2, truncated);
    startEditor();
    openSlot(1);
    const Shown before = shown();

    openSlot(2);
    std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Save.002"))) << messages[0].text.toStdString();
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(m_editor->previousItemCount(), 0);
    EXPECT_EQ(readSave(2), truncated);

    // The open file is still Save.001, for "다시 읽기" and "저장" alike.
    clickSave();
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(readSave(1), first.bytes);

    // The same for Save.001 itself going bad under the window.
    writeSave(1, truncated);
    clickReread();
    messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Save.001"))) << messages[0].text.toStdString();
    EXPECT_EQ(shown(), before);
}

TEST_F(CommandsTest, FailedWriteNamesTheFileAndLeavesIt)
{
    writeFirstSlot();
    startEditor();
    openSlot(1);
    // Another program gave the file another shape since it was read.
    const Bytes other = BuildSaveFile(MakeContents(NumberedItems(9))).bytes;
    writeSave(1, other);

    typeInto(QStringLiteral("Text1"), QStringLiteral("5"));
    clickSave();
    const std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Save.001"))) << messages[0].text.toStdString();
    EXPECT_EQ(readSave(1), other);
    EXPECT_EQ(box(QStringLiteral("Text1"))->text(), QStringLiteral("5"));
}

} // namespace
} // namespace karben::test
