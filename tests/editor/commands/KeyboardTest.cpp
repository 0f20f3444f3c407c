// The keyboard reaches every command without a long walk through the boxes:
// Ctrl+1 to Ctrl+6 open the slots, F5 reads again, Ctrl+S saves, F10 opens
// the menu.

#include "EditorTest.h"

#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTest>

namespace karben::test {
namespace {

class KeyboardTest : public EditorTest {
protected:
    void startActive()
    {
        startEditor();
        QApplication::setActiveWindow(m_editor.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_editor.get()));
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_editor.get(), static_cast<Qt::Key>(key), modifiers);
    }
};

TEST_F(KeyboardTest, ControlDigitsOpenTheirSlots)
{
    for (int slot = 1; slot <= 6; ++slot) {
        writeSave(slot, BuildSaveFile(MakeContents({}, {}, 100 * slot)).bytes);
    }
    startActive();
    for (int slot : {2, 6, 1}) {
        press(Qt::Key_0 + slot, Qt::ControlModifier);
        EXPECT_EQ(title(), QStringLiteral("카르벤 에디터 by 하랑소 [%1]").arg(SlotName(slot)));
        EXPECT_EQ(box(QStringLiteral("Text1"))->text(), QString::number(100 * slot));
    }
    EXPECT_TRUE(takeMessages().empty());
}

TEST_F(KeyboardTest, ControlSSavesAndF5ReadsAgain)
{
    writeSave(1, BuildSaveFile(MakeContents({}, {}, 7)).bytes);
    startActive();
    // Before a slot is open neither key does anything.
    press(Qt::Key_S, Qt::ControlModifier);
    press(Qt::Key_F5);
    QTest::qWait(300);
    EXPECT_TRUE(takeMessages().empty());

    press(Qt::Key_1, Qt::ControlModifier);
    typeInto(QStringLiteral("Text1"), QStringLiteral("8"));
    // A button's shortcut clicks it as the mouse would, a moment later.
    answerNext(Answer::Reread);
    press(Qt::Key_F5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box(QStringLiteral("Text1"))->text() == QStringLiteral("7"); }, 2000));

    typeInto(QStringLiteral("Text1"), QStringLiteral("9"));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return GetInt32(readSave(1), 97) == 9; }, 2000));
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(takeQuestions().size(), 1u);
}

// After every load the money box has the focus, so a screen reader has
// something to say and Tab goes on in the window's order.
TEST_F(KeyboardTest, AfterALoadTheMoneyBoxHasTheFocusAndTabGoesOnInOrder)
{
    writeSave(1, BuildSaveFile(MakeContents(NumberedItems(3), {Character("A", 1)}, 7)).bytes);
    startActive();
    for (const int load : {Qt::Key_1, Qt::Key_F5}) {
        press(load, load == Qt::Key_1 ? Qt::ControlModifier : Qt::NoModifier);
        // F5 clicks "다시 읽기" a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box(QStringLiteral("Text1")); }, 2000))
            << "after " << (load == Qt::Key_1 ? "Ctrl+1" : "F5");
        QStringList visited;
        for (int step = 0; step < 3; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        EXPECT_EQ(visited,
                  (QStringList{QStringLiteral("Command1"), QStringLiteral("Command2"), QStringLiteral("txtVal1(0)")}));
    }
    EXPECT_TRUE(takeQuestions().empty());
}

// F5 over unsaved edits asks first; 취소 keeps the edits and the file, 다시
// 읽기 shows the file again. Without edits it reads at once.
TEST_F(KeyboardTest, F5OverUnsavedEditsAsksFirst)
{
    const Bytes file = BuildSaveFile(MakeContents({}, {}, 7)).bytes;
    writeSave(1, file);
    startActive();
    press(Qt::Key_1, Qt::ControlModifier);

    for (const Answer answer : {Answer::Cancel, Answer::Reread}) {
        typeInto(QStringLiteral("Text1"), QStringLiteral("8"));
        answerNext(answer);
        press(Qt::Key_F5);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_questions.empty(); }, 2000));
        const std::vector<Question> questions = takeQuestions();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text, QStringLiteral("변경 내용을 버리고 다시 읽을까요?"));
        EXPECT_EQ(questions[0].choices, (std::vector<Answer>{Answer::Reread, Answer::Cancel}));
        EXPECT_EQ(questions[0].defaultAnswer, Answer::Cancel);
        QTest::qWait(50);
        const bool reread = answer == Answer::Reread;
        EXPECT_EQ(box(QStringLiteral("Text1"))->text(), reread ? QStringLiteral("7") : QStringLiteral("8"));
        EXPECT_EQ(title(), LoadedTitle(1, !reread));
        EXPECT_EQ(readSave(1), file);
    }

    // No edits: read at once, and the file's change shows.
    const Bytes changed = BuildSaveFile(MakeContents({}, {}, 9)).bytes;
    writeSave(1, changed);
    press(Qt::Key_F5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box(QStringLiteral("Text1"))->text() == QStringLiteral("9"); }, 2000));
    EXPECT_TRUE(takeQuestions().empty());
    EXPECT_EQ(readSave(1), changed);
    EXPECT_TRUE(takeMessages().empty());
}

TEST_F(KeyboardTest, F10OpensTheMenu)
{
    startActive();
    auto* menu = control<QMenu>(QStringLiteral("mnuOpen"));
    EXPECT_FALSE(menu->isVisible());
    press(Qt::Key_F10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 1000));
    QTest::keyClick(menu, Qt::Key_Escape);
}

} // namespace
} // namespace karben::test
