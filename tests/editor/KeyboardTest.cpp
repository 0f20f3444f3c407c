// The keyboard reaches every command without a long walk through the boxes:
// Ctrl+1 to Ctrl+6 open the slots, F5 reads again, Ctrl+S saves, F10 opens
// the menu.

#include "EditorTest.h"

#include <QApplication>
#include <QMenu>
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
    press(Qt::Key_F5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box(QStringLiteral("Text1"))->text() == QStringLiteral("7"); }, 2000));

    typeInto(QStringLiteral("Text1"), QStringLiteral("9"));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return GetInt32(readSave(1), 97) == 9; }, 2000));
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
