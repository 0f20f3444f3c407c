// What a screen reader hears: every box of a loaded save has a name of its
// own that says what it is, captions lead to their boxes, and the empty
// window says what to do.

#include "EditorTest.h"

#include <QAccessible>
#include <QLabel>
#include <QSet>

namespace karben::test {
namespace {

// Reads the names and descriptions that Qt's accessibility layer exposes for the editor's widgets
// and compares them with the expected Korean wording. Each test starts its own window; the first
// also writes and opens a save, while the other two look at a window with nothing loaded. Controls
// are found by computed object names, where a panel takes 13 box indices but 10 caption indices.
class AccessibilityTest : public EditorTest {
protected:
    [[nodiscard]] static QString spokenName(QWidget* widget)
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        // A widget without an accessible interface gives an empty name, so the test fails on a
        // comparison instead of on a null pointer.
        return accessible == nullptr ? QString() : accessible->text(QAccessible::Name);
    }
};

TEST_F(AccessibilityTest, EveryBoxOfALoadedSaveHasANameOfItsOwn)
{
    // Two characters with the same name, and one without any.
    std::vector<CharacterContents> characters = {Character(kArin, 0), Character(kArin, 10), Character("", 20),
                                                 Character("Bo", 30), Character("Cy", 40)};
    writeSave(2, BuildSaveFile(MakeContents(NumberedItems(3), characters, 5)).bytes);
    startEditor();
    openSlot(2);

    EXPECT_EQ(spokenName(box(QStringLiteral("Text1"))), QStringLiteral("소지금"));
    // The index is 13 * panel + row: 13 + 5 is the sixth box of the second panel. Rows 2 and 3
    // share a caption, so only the position from the top tells them apart. The unnamed third
    // character is spoken by number alone.
    const std::vector<std::pair<int, QString>> expected = {
        {0, QStringLiteral("캐릭터 1 아린: 현재 HP")},
        {2, QStringLiteral("캐릭터 1 아린: 현재 AP (위에서 3번째)")},
        {3, QStringLiteral("캐릭터 1 아린: 현재 AP (위에서 4번째)")},
        {13 + 5, QStringLiteral("캐릭터 2 아린: 현재 XP (위에서 6번째)")},
        {26 + 9, QStringLiteral("캐릭터 3: DEX")},
    };
    for (const auto& [index, name] : expected) {
        EXPECT_EQ(spokenName(box(QStringLiteral("txtVal1(%1)").arg(index))), name) << index;
    }

    QList<QLineEdit*> shownBoxes{box(QStringLiteral("Text1"))};
    for (int panel = 0; panel < 5; ++panel) {
        for (int j = 0; j < 10; ++j) {
            shownBoxes << box(QStringLiteral("txtVal1(%1)").arg(13 * panel + j));
        }
    }
    QSet<QString> names;
    int boxes = 0;
    for (QLineEdit* shown : shownBoxes) {
        const QString name = spokenName(shown);
        EXPECT_FALSE(name.isEmpty()) << shown->objectName().toStdString();
        // Checked before the insert, so the second box with a name is the one reported.
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
        ++boxes;
    }
    EXPECT_GE(boxes, 1 + 50);
}

TEST_F(AccessibilityTest, CaptionsLeadToTheirBoxes)
{
    startEditor();
    for (int panel = 0; panel < 5; ++panel) {
        for (int j = 0; j < 10; ++j) {
            const auto* caption = control<QLabel>(QStringLiteral("Label1(%1)").arg(10 * panel + j));
            EXPECT_EQ(caption->buddy(), box(QStringLiteral("txtVal1(%1)").arg(13 * panel + j))) << panel << "," << j;
        }
    }
    // Panel captions use 0 to 49; caption 50 belongs to the box outside the panels.
    EXPECT_EQ(control<QLabel>(QStringLiteral("Label1(50)"))->buddy(), box(QStringLiteral("Text1")));
}

TEST_F(AccessibilityTest, TheEmptyWindowSaysToOpenASlotFromTheMenu)
{
    startEditor();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(m_editor.get());
    ASSERT_NE(window, nullptr);
    const QString description = window->text(QAccessible::Description);
    EXPECT_TRUE(description.contains(QStringLiteral("파일 열기"))) << description.toStdString();
}

} // namespace
} // namespace karben::test
