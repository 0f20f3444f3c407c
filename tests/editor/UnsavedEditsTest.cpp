// Unsaved edits: the "*" at the end of the title while the window differs
// from the load or the last save, and the question before closing the window
// or opening a slot drops such edits.

#include "EditorTest.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QStringList>
#include <QTest>

#include <filesystem>
#include <optional>
#include <tuple>

namespace karben::test {
namespace {

namespace fs = std::filesystem;

class UnsavedEditsTest : public EditorTest {
protected:
    // Save.001: two characters, three items, money 777; Save.002: one item.
    BuiltSave writeSlots()
    {
        BuiltSave first =
            BuildSaveFile(MakeContents({{4, 40}, {5, 50}, {6, 60}}, {Character(kArin, 10), Character("Bo", 20)}, 777));
        writeSave(1, first.bytes);
        m_second = BuildSaveFile(MakeContents({{9, 90}}, {Character("Cy", 30)}, 222)).bytes;
        writeSave(2, m_second);
        return first;
    }

    static ::testing::AssertionResult IsEditsQuestion(const Question& question)
    {
        if (question.text != QStringLiteral("Save.001에 저장하지 않은 변경 내용이 있습니다. 저장할까요?")) {
            return ::testing::AssertionFailure() << "not the edits question: " << question.text.toStdString();
        }
        if (question.choices != std::vector<Answer>{Answer::Save, Answer::Discard, Answer::Cancel} ||
            question.defaultAnswer != Answer::Save) {
            return ::testing::AssertionFailure() << "not 저장 / 저장 안 함 / 취소 with 저장 the default";
        }
        return ::testing::AssertionSuccess();
    }

    Bytes m_second;
};

// Texts changed without a key: a screen reader setting the value, undo, and
// the context menu's paste.
TEST_F(UnsavedEditsTest, TheTitleFollowsTextsChangedWithoutTyping)
{
    writeSlots();
    startEditor();
    openSlot(1);
    QLineEdit* value = box(QStringLiteral("txtVal1(0)"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(value);
    ASSERT_NE(accessible, nullptr);
    accessible->setText(QAccessible::Value, QStringLiteral("99"));
    ASSERT_EQ(value->text(), QStringLiteral("99"));
    EXPECT_EQ(title(), LoadedTitle(1, true)) << "set by accessibility";
    accessible->setText(QAccessible::Value, QStringLiteral("10"));
    EXPECT_EQ(title(), LoadedTitle(1)) << "set back by accessibility";

    QLineEdit* money = box(QStringLiteral("Text1"));
    typeInto(QStringLiteral("Text1"), QStringLiteral("5"));
    ASSERT_EQ(title(), LoadedTitle(1, true));
    while (money->isUndoAvailable()) {
        QTest::keyClick(money, Qt::Key_Z, Qt::ControlModifier);
    }
    ASSERT_EQ(money->text(), QStringLiteral("777"));
    EXPECT_EQ(title(), LoadedTitle(1)) << "undone";

    QGuiApplication::clipboard()->setText(QStringLiteral("1"));
    money->setCursorPosition(0);
    money->paste(); // what the context menu's "붙여넣기" does
    ASSERT_EQ(money->text(), QStringLiteral("1777"));
    EXPECT_EQ(title(), LoadedTitle(1, true)) << "pasted";
}

TEST_F(UnsavedEditsTest, TheTitleMarksWhatDiffersFromTheLoadOrTheLastSave)
{
    writeSlots();
    startEditor();
    openSlot(1);
    EXPECT_EQ(title(), LoadedTitle(1));

    // Each kind of control, changed and then typed or picked back.
    typeInto(QStringLiteral("Text1"), QStringLiteral("778"));
    EXPECT_EQ(title(), LoadedTitle(1, true));
    typeInto(QStringLiteral("Text1"), QStringLiteral("777"));
    EXPECT_EQ(title(), LoadedTitle(1)) << "typed back";
    typeInto(QStringLiteral("txtVal1(14)"), {});
    EXPECT_EQ(title(), LoadedTitle(1, true));
    typeInto(QStringLiteral("txtVal1(14)"), QStringLiteral("21"));
    EXPECT_EQ(title(), LoadedTitle(1));
    pickItem(1, 17);
    EXPECT_EQ(title(), LoadedTitle(1, true));
    pickItem(1, 5);
    EXPECT_EQ(title(), LoadedTitle(1)) << "picked back";
    typeInto(QStringLiteral("txtItemAmount(2)"), QStringLiteral("61"));
    EXPECT_EQ(title(), LoadedTitle(1, true));
    typeInto(QStringLiteral("txtItemAmount(2)"), QStringLiteral("60"));
    EXPECT_EQ(title(), LoadedTitle(1));

    // A save clears it; the boxes keep what was typed, and that is what
    // later edits are told by.
    typeInto(QStringLiteral("Text1"), QStringLiteral("12abc"));
    typeInto(QStringLiteral("txtItemAmount(0)"), QStringLiteral("3"));
    answerNext(Answer::Yes);
    clickSave();
    EXPECT_EQ(takeQuestions().size(), 1u);
    EXPECT_EQ(title(), LoadedTitle(1));
    typeInto(QStringLiteral("Text1"), QStringLiteral("12"));
    EXPECT_EQ(title(), LoadedTitle(1, true)) << "not what the save left in the box";
    typeInto(QStringLiteral("Text1"), QStringLiteral("12abc"));
    EXPECT_EQ(title(), LoadedTitle(1));
    typeInto(QStringLiteral("txtItemAmount(0)"), QStringLiteral("40"));
    EXPECT_EQ(title(), LoadedTitle(1, true)) << "the loaded quantity, but not the saved one";

    // "다시 읽기" drops the edits once the player says so.
    answerNext(Answer::Reread);
    clickReread();
    EXPECT_EQ(takeQuestions().size(), 1u);
    EXPECT_EQ(title(), LoadedTitle(1));
    EXPECT_EQ(box(QStringLiteral("Text1"))->text(), QStringLiteral("12"));

    // A menu slot whose file is missing: its message, no question, edits kept.
    typeInto(QStringLiteral("txtVal1(0)"), QStringLiteral("1"));
    openSlot(4);
    EXPECT_EQ(takeMessages().size(), 1u);
    EXPECT_EQ(title(), LoadedTitle(1, true));
    EXPECT_EQ(box(QStringLiteral("txtVal1(0)"))->text(), QStringLiteral("1"));

    // Another load clears it.
    answerNext(Answer::Discard);
    openSlot(2);
    EXPECT_EQ(takeQuestions().size(), 1u);
    EXPECT_EQ(title(), LoadedTitle(2));
    EXPECT_TRUE(takeMessages().empty());
}

// A screen reader hears every title the window takes: a load shows its
// values without passing through a title with "*".
TEST_F(UnsavedEditsTest, ALoadGoesStraightToItsTitle)
{
    writeSlots();
    startEditor();
    QStringList titles;
    QObject::connect(m_editor.get(), &QWidget::windowTitleChanged,
                     [&titles](const QString& title) { titles << title; });
    for (const int slot : {1, 2, 1}) {
        titles.clear();
        openSlot(slot);
        EXPECT_EQ(titles, QStringList{LoadedTitle(slot)}) << slot;
    }
}

TEST_F(UnsavedEditsTest, EditsInRowsOutOfViewCount)
{
    const BuiltSave built = BuildSaveFile(MakeContents(NumberedItems(100)));
    writeSave(1, built.bytes);
    startEditor();
    openSlot(1);

    typeInto(QStringLiteral("txtItemAmount(60)"), QStringLiteral("7"));
    pickItem(80, 17);
    scrollToItemRow(0);
    ASSERT_FALSE(hasControl(QStringLiteral("txtItemAmount(60)")));
    ASSERT_FALSE(hasControl(QStringLiteral("cboItem(80)")));
    EXPECT_EQ(title(), LoadedTitle(1, true));
    answerNext(Answer::Cancel);
    EXPECT_FALSE(m_editor->close());
    EXPECT_EQ(takeQuestions().size(), 1u);

    // Back as loaded, one row at a time, each out of view again after.
    typeInto(QStringLiteral("txtItemAmount(60)"), QStringLiteral("61"));
    scrollToItemRow(0);
    EXPECT_EQ(title(), LoadedTitle(1, true)) << "row 80 still differs";
    pickItem(80, 80);
    scrollToItemRow(0);
    EXPECT_EQ(title(), LoadedTitle(1));
    EXPECT_TRUE(m_editor->close());
    EXPECT_TRUE(takeQuestions().empty());
    EXPECT_EQ(readSave(1), built.bytes);
}

// ---- leaving the open file: closing the window or opening another slot ------

enum class Leave { Close, OpenSlot };

struct LeaveCase {
    const char* label;
    const char* typed;           // into the money box; null for no edit
    std::vector<Answer> answers; // to the questions, in the order asked
    bool readOnly;               // the write fails
    bool goesOn;
    std::optional<std::int32_t> savedMoney; // in Save.001 afterwards; empty: as loaded
    bool message;                           // a refusal or a failed write is told
};

void PrintTo(const LeaveCase& leaving, std::ostream* out)
{
    *out << leaving.label;
}

using LeaveParam = std::tuple<LeaveCase, Leave>;

class LeaveTest : public UnsavedEditsTest, public ::testing::WithParamInterface<LeaveParam> {};

TEST_P(LeaveTest, AsksWhenThereAreEditsAndGoesOnOnlyAsAnswered)
{
    const auto& [leaving, how] = GetParam();
    const BuiltSave built = writeSlots();
    startEditor();
    openSlot(1);
    if (leaving.typed != nullptr) {
        typeInto(QStringLiteral("Text1"), QString::fromUtf8(leaving.typed));
    }
    const QString shownMoney = box(QStringLiteral("Text1"))->text();
    const fs::path file = m_dir.path() / "Save.001";
    if (leaving.readOnly) {
        fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    for (const Answer answer : leaving.answers) {
        answerNext(answer);
    }

    bool closed = false;
    if (how == Leave::Close) {
        closed = m_editor->close();
    } else {
        openSlot(2);
    }

    const std::vector<Question> questions = takeQuestions();
    ASSERT_EQ(questions.size(), leaving.answers.size());
    if (!questions.empty()) {
        EXPECT_TRUE(IsEditsQuestion(questions[0]));
    }
    EXPECT_EQ(takeMessages().size(), leaving.message ? 1u : 0u);
    if (leaving.readOnly) {
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    }
    Bytes expected = built.bytes;
    if (leaving.savedMoney) {
        PutInt32(expected, built.offsets.money, *leaving.savedMoney);
    }
    EXPECT_EQ(readSave(1), expected);
    EXPECT_EQ(readSave(2), m_second);

    if (how == Leave::Close) {
        EXPECT_EQ(closed, leaving.goesOn);
        EXPECT_EQ(m_editor->isVisible(), !leaving.goesOn);
    } else {
        EXPECT_EQ(m_editor->currentFile(), leaving.goesOn ? "Save.002" : "Save.001");
    }
    if (!leaving.goesOn) {
        // Everything as it was: the file, the box, the mark.
        EXPECT_EQ(title(), LoadedTitle(1, true));
        EXPECT_EQ(box(QStringLiteral("Text1"))->text(), shownMoney);
    } else if (how == Leave::OpenSlot) {
        EXPECT_EQ(title(), LoadedTitle(2));
        EXPECT_EQ(box(QStringLiteral("Text1"))->text(), QStringLiteral("222"));
    }
}

const LeaveCase kLeaveCases[] = {
    {"NoEdits", nullptr, {}, false, true, {}, false},
    {"TypedBack", "777", {}, false, true, {}, false},
    {"Save", "5", {Answer::Save}, false, true, 5, false},
    {"Discard", "5", {Answer::Discard}, false, true, {}, false},
    {"Cancel", "5", {Answer::Cancel}, false, false, {}, false},
    {"SaveRefused", "99999999999", {Answer::Save}, false, false, {}, true},
    {"SaveNumbersNo", "1,000", {Answer::Save, Answer::No}, false, false, {}, false},
    {"SaveNumbersYes", "1,000", {Answer::Save, Answer::Yes}, false, true, 1, false},
    {"SaveWriteFails", "5", {Answer::Save}, true, false, {}, true},
};

std::string LeaveName(const ::testing::TestParamInfo<LeaveParam>& info)
{
    const auto& [leaving, how] = info.param;
    return std::string(leaving.label) + (how == Leave::Close ? "Close" : "OpenSlot");
}

INSTANTIATE_TEST_SUITE_P(UnsavedEdits, LeaveTest,
                         ::testing::Combine(::testing::ValuesIn(kLeaveCases),
                                            ::testing::Values(Leave::Close, Leave::OpenSlot)),
                         LeaveName);

} // namespace
} // namespace karben::test
