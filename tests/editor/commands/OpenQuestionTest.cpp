// While a message or a question is open, no command loads, re-reads, saves or
// changes the slot, however it is asked for: a modal box blocks keys and the
// mouse, but not a screen reader's or voice control's actions. The save that
// asked writes the file and the values it started with.

#include "EditorTest.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace karben::test {
namespace {

// Money sits at offset 97.
constexpr std::size_t kMoneyOffset = 97;

class OpenQuestionTest : public EditorTest {
protected:
    struct Command {
        const char* what;
        std::function<void()> run;
    };

    // Every way in to the commands that would read a file into the window or
    // write one. Keys reach the window here, since the caught question is no
    // modal box; a button's shortcut clicks a moment later, while it is open.
    [[nodiscard]] std::vector<Command> commands()
    {
        return {
            {"the menu entry of slot 2 through accessibility",
             [this] { pressAccessible(QStringLiteral("2번 세이브파일 열기")); }},
            {"the menu entry of slot 1 through accessibility",
             [this] { pressAccessible(QStringLiteral("1번 세이브파일 열기")); }},
            {"the menu entry of slot 2 triggered",
             [this] { control<QAction>(QStringLiteral("mnuOpenFile(1)"))->trigger(); }},
            {"Ctrl+2", [this] { pressKey(Qt::Key_2, Qt::ControlModifier); }},
            {"다시 읽기 through accessibility", [this] { pressAccessible(QStringLiteral("다시 읽기")); }},
            {"F5", [this] { pressKey(Qt::Key_F5); }},
            {"저장 through accessibility", [this] { pressAccessible(QStringLiteral("저장")); }},
            {"Ctrl+S", [this] { pressKey(Qt::Key_S, Qt::ControlModifier); }},
            {"closing the window", [this] { EXPECT_FALSE(m_editor->close()); }},
        };
    }

    // Save.001 with money 100, Save.002 and Save.003 of other shapes.
    void writeSlots()
    {
        m_first = MakeContents(NumberedItems(3), {Character(kArin, 10)}, 100);
        writeSave(1, BuildSaveFile(m_first).bytes);
        m_second = BuildSaveFile(MakeContents(NumberedItems(5), {Character("Bo", 20), Character("Cy", 30)}, 222)).bytes;
        writeSave(2, m_second);
        m_third = BuildSaveFile(MakeContents({}, {}, 333)).bytes;
        writeSave(3, m_third);
    }

    // Save.001 as the save that started with `money` writes it.
    [[nodiscard]] Bytes firstWithMoney(std::int32_t money) const
    {
        SaveContents contents = m_first;
        contents.money = money;
        return BuildSaveFile(contents).bytes;
    }

    void startWithFirstSlot()
    {
        startEditor();
        QApplication::setActiveWindow(m_editor.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_editor.get()));
        openSlot(1);
        ASSERT_EQ(title(), LoadedTitle(1));
    }

    // What a screen reader finds in the window by its spoken name, as it walks
    // the tree from the window down (the menu bar, the menu, its entries).
    [[nodiscard]] QAccessibleInterface* accessibleNamed(const QString& name) const
    {
        return findAccessible(QAccessible::queryAccessibleInterface(m_editor.get()), name, 0);
    }

    // Presses it as an accessibility client does, and lets a button's
    // delayed click happen.
    void pressAccessible(const QString& name) const
    {
        QAccessibleInterface* target = accessibleNamed(name);
        ASSERT_NE(target, nullptr) << "no accessible " << name.toStdString();
        QAccessibleActionInterface* actions = target->actionInterface();
        ASSERT_NE(actions, nullptr) << name.toStdString();
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction())) << name.toStdString();
        actions->doAction(QAccessibleActionInterface::pressAction());
        QTest::qWait(250);
    }

    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(m_editor.get(), key, modifiers);
        QTest::qWait(250);
    }

    SaveContents m_first;
    Bytes m_second;
    Bytes m_third;

private:
    static QAccessibleInterface* findAccessible(QAccessibleInterface* from, const QString& name, int depth)
    {
        if (from == nullptr || depth > 12) {
            return nullptr;
        }
        if (from->text(QAccessible::Name).remove(QLatin1Char('&')) == name) {
            return from;
        }
        for (int i = 0; i < from->childCount(); ++i) {
            if (QAccessibleInterface* found = findAccessible(from->child(i), name, depth + 1)) {
                return found;
            }
        }
        return nullptr;
    }
};

// The race of a screen reader against the "적힌 글자와 다른 값" question: once
// Save.002 was overwritten with Save.001's values.
TEST_F(OpenQuestionTest, NoCommandRunsWhileTheMisreadQuestionIsOpen)
{
    for (const Command& command : commands()) {
        SCOPED_TRACE(command.what);
        writeSlots();
        startWithFirstSlot();
        typeInto(QStringLiteral("Text1"), QStringLiteral("1,000"));

        answerNext(Answer::Yes, [&] {
            ASSERT_TRUE(QuestionIsOpen());
            command.run();
        });
        clickSave();
        QTest::qWait(250);

        const std::vector<Question> questions = takeQuestions();
        ASSERT_EQ(questions.size(), 1u) << "only the misread question";
        EXPECT_TRUE(questions[0].text.contains(QStringLiteral("적힌 글자와 다른 값")));
        EXPECT_TRUE(takeMessages().empty());
        EXPECT_EQ(readSave(2), m_second);
        EXPECT_EQ(readSave(1), firstWithMoney(1));
        EXPECT_EQ(title(), LoadedTitle(1));
        EXPECT_EQ(m_editor->currentFile(), "Save.001");
        EXPECT_EQ(box(QStringLiteral("Text1"))->text(), QStringLiteral("1,000")) << "read again";
        EXPECT_TRUE(m_editor->isVisible());
        EXPECT_FALSE(QuestionIsOpen());
    }
}

// The other questions and a message box hold the commands off just the same;
// once answered, the command that asked goes on as it started.
TEST_F(OpenQuestionTest, NoSlotOpensWhileAnyOtherBoxIsOpen)
{
    const auto openSecondSlot = [this] {
        ASSERT_TRUE(QuestionIsOpen());
        pressAccessible(QStringLiteral("2번 세이브파일 열기"));
    };

    {
        SCOPED_TRACE("덮어쓸까요?");
        writeSlots();
        startWithFirstSlot();
        typeInto(QStringLiteral("Text1"), QStringLiteral("5"));
        Bytes theirs = readSave(1);
        PutInt32(theirs, kMoneyOffset, 4242);
        writeSave(1, theirs);
        answerNext(Answer::Yes, openSecondSlot);
        clickSave();
        ASSERT_EQ(takeQuestions().size(), 1u);
        EXPECT_EQ(readSave(1), firstWithMoney(5));
        EXPECT_EQ(readSave(2), m_second);
        EXPECT_EQ(title(), LoadedTitle(1));
    }
    {
        SCOPED_TRACE("저장할까요? before opening slot 3");
        writeSlots();
        startWithFirstSlot();
        typeInto(QStringLiteral("Text1"), QStringLiteral("5"));
        answerNext(Answer::Save, openSecondSlot);
        openSlot(3);
        ASSERT_EQ(takeQuestions().size(), 1u);
        EXPECT_EQ(readSave(1), firstWithMoney(5));
        EXPECT_EQ(readSave(2), m_second);
        EXPECT_EQ(readSave(3), m_third);
        EXPECT_EQ(title(), LoadedTitle(3));
    }
    {
        SCOPED_TRACE("a refused number's message");
        writeSlots();
        startWithFirstSlot();
        typeInto(QStringLiteral("Text1"), QStringLiteral("99999999999"));
        whileNextMessage(openSecondSlot);
        clickSave();
        EXPECT_EQ(takeMessages().size(), 1u);
        EXPECT_TRUE(takeQuestions().empty());
        EXPECT_EQ(readSave(1), firstWithMoney(100));
        EXPECT_EQ(readSave(2), m_second);
        EXPECT_EQ(title(), LoadedTitle(1, true));
    }
}

// The real modal box, as the player and the screen reader meet it.
TEST_F(OpenQuestionTest, TheRealQuestionBoxHoldsOffAnAccessibilityClient)
{
    writeSlots();
    startWithFirstSlot();
    typeInto(QStringLiteral("Text1"), QStringLiteral("1,000"));

    const QuestionSink caught = setQuestionSink({});
    int boxesSeen = 0;
    bool pressed = false;
    // Whatever box opens is seen and answered: the first one 예 after the
    // screen reader's press, any other one (a command that ran nested) closed.
    bool saved = false;
    std::function<void()> answerBoxes = [&] {
        // The next look first: a nested box would not return to this one.
        if (!saved) {
            QTimer::singleShot(20, answerBoxes);
        }
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->property("karbenSeen").isNull()) {
            return;
        }
        box->setProperty("karbenSeen", true);
        // A quoted "<b>" shows as typed.
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        if (++boxesSeen > 1) {
            box->reject();
            return;
        }
        pressAccessible(QStringLiteral("2번 세이브파일 열기"));
        pressed = true;
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("예")) {
                button->click();
            }
        }
    };
    QTimer::singleShot(0, answerBoxes);
    clickSave();
    saved = true;
    (void)setQuestionSink(caught);
    QTest::qWait(100);

    EXPECT_TRUE(pressed);
    EXPECT_EQ(boxesSeen, 1) << "a nested question opened";
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(readSave(2), m_second);
    EXPECT_EQ(readSave(1), firstWithMoney(1));
    EXPECT_EQ(title(), LoadedTitle(1));
}

} // namespace
} // namespace karben::test
