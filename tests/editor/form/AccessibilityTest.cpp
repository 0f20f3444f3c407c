// What a screen reader hears: every box of a loaded save has a name of its
// own that says what it is, captions lead to their boxes, and the empty
// window says what to do.

#include "EditorTest.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>

namespace karben::test {
namespace {

class AccessibilityTest : public EditorTest {
protected:
    [[nodiscard]] static QString spokenName(QWidget* widget)
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible == nullptr ? QString() : accessible->text(QAccessible::Name);
    }
};

TEST_F(AccessibilityTest, EveryBoxOfALoadedSaveHasANameOfItsOwn)
{
    // Two characters with the same name, and one without any; more items
    // than the view holds, one of them with an id outside the list.
    std::vector<CharacterContents> characters = {Character(kArin, 0), Character(kArin, 10), Character("", 20),
                                                 Character("Bo", 30), Character("Cy", 40)};
    std::vector<ItemContents> items = NumberedItems(20);
    items[1].itemId = 500;
    writeSave(2, BuildSaveFile(MakeContents(items, characters, 5)).bytes);
    startEditor();
    openSlot(2);

    EXPECT_EQ(spokenName(box(QStringLiteral("Text1"))), QStringLiteral("소지금"));
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("txtVal1(0)"), QStringLiteral("캐릭터 1 아린: 현재 HP")},
        {QStringLiteral("txtVal1(2)"), QStringLiteral("캐릭터 1 아린: 현재 AP (위에서 3번째)")},
        {QStringLiteral("txtVal1(3)"), QStringLiteral("캐릭터 1 아린: 현재 AP (위에서 4번째)")},
        {QStringLiteral("txtVal1(18)"), QStringLiteral("캐릭터 2 아린: 현재 XP (위에서 6번째)")},
        {QStringLiteral("txtVal1(35)"), QStringLiteral("캐릭터 3: DEX")},
        // The id list with the id and the item's name, or what stands for an
        // id outside the list.
        {QStringLiteral("cboItem(0)"), QStringLiteral("아이템 1번째 줄 번호: 0, Item 0")},
        {QStringLiteral("cboItem(1)"), QStringLiteral("아이템 2번째 줄 번호: 알 수 없는 아이템 번호 500")},
        {QStringLiteral("cboItem(2)"), QStringLiteral("아이템 3번째 줄 번호: 2, Item 2")},
        {QStringLiteral("txtItemName(2)"), QStringLiteral("아이템 3번째 줄 이름")},
        {QStringLiteral("txtItemAmount(2)"), QStringLiteral("아이템 3번째 줄 수량")},
    };
    for (const auto& [control, name] : expected) {
        EXPECT_EQ(spokenName(this->control<QWidget>(control)), name) << control.toStdString();
    }

    // Every box shown, the rows' lists and boxes included, at the top of the
    // list and at its end: a name that says what it is, and no two alike.
    static const QRegularExpression saysWhat(QStringLiteral(
        "^(소지금|캐릭터 [1-5]( .+)?: (현재 HP|최대 HP|현재 AP|현재 XP|경험치|ATT|DEF|DEX)( \\(위에서 [0-9]+번째\\))?"
        "|아이템 [0-9]+번째 줄 (번호: .+|이름|수량))$"));
    for (const int row : {0, 19}) {
        scrollToItemRow(row);
        QSet<QString> names;
        int boxes = 0;
        for (QWidget* shown : m_editor->findChildren<QWidget*>()) {
            if ((qobject_cast<QLineEdit*>(shown) == nullptr && qobject_cast<QComboBox*>(shown) == nullptr) ||
                !shown->isVisible()) {
                continue;
            }
            const QString name = spokenName(shown);
            EXPECT_TRUE(saysWhat.match(name).hasMatch())
                << shown->objectName().toStdString() << ": " << name.toStdString();
            EXPECT_FALSE(names.contains(name)) << name.toStdString();
            names.insert(name);
            ++boxes;
        }
        // The money, fifty values, and three boxes in each of the seven or
        // eight rows in view.
        EXPECT_GE(boxes, 1 + 50 + 3 * 7) << "at row " << row;
    }

    // A new pick is read at once.
    scrollToItemRow(0);
    pickItem(1, 17);
    EXPECT_EQ(spokenName(control<QWidget>(QStringLiteral("cboItem(1)"))),
              QStringLiteral("아이템 2번째 줄 번호: 17, Item 17"));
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
    EXPECT_EQ(control<QLabel>(QStringLiteral("Label1(50)"))->buddy(), box(QStringLiteral("Text1")));

    // "수량:" leads to its row's quantity, wherever the row is scrolled.
    writeSave(1, BuildSaveFile(MakeContents(NumberedItems(30))).bytes);
    openSlot(1);
    for (const int row : {0, 6, 25, 29}) {
        EXPECT_EQ(control<QLabel>(QStringLiteral("lblItem(%1)").arg(row))->buddy(),
                  box(QStringLiteral("txtItemAmount(%1)").arg(row)))
            << row;
    }
}

TEST_F(AccessibilityTest, TheEmptyWindowSaysToOpenASlotFromTheMenu)
{
    startEditor();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(m_editor.get());
    ASSERT_NE(window, nullptr);
    const QString description = window->text(QAccessible::Description);
    EXPECT_TRUE(description.contains(QStringLiteral("파일 열기"))) << description.toStdString();
}

// After a load the description says what is true then: which file is open
// and what the buttons do, not the hint to open one.
TEST_F(AccessibilityTest, AfterALoadTheDescriptionNamesTheOpenFile)
{
    writeSave(1, BuildSaveFile(MakeContents(NumberedItems(2))).bytes);
    writeSave(2, BuildSaveFile(MakeContents(NumberedItems(2))).bytes);
    startEditor();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(m_editor.get());
    ASSERT_NE(window, nullptr);
    const QString before = window->text(QAccessible::Description);
    for (const auto& [slot, opened] :
         {std::pair{1, "Save.001이 열려 있습니다."}, std::pair{2, "Save.002가 열려 있습니다."}}) {
        openSlot(slot);
        const QString description = window->text(QAccessible::Description);
        EXPECT_TRUE(description.startsWith(QString::fromUtf8(opened))) << description.toStdString();
        EXPECT_TRUE(description.contains(QStringLiteral("'저장'"))) << description.toStdString();
        EXPECT_NE(description, before);
    }
}

} // namespace
} // namespace karben::test
