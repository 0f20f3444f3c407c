// The item list alone, over a model of its own: what a build shows, what a
// typed quantity or a picked id gives back, what counts as an edit, and Tab
// through the rows and out of them.

#include "editor/items/ItemList.h"
#include "SaveBuilders.h"
#include "editor/form/BoxText.h"
#include "support/QStringPrint.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace karben::test {
namespace {

ItemCatalogue ItemTable(const std::vector<NamedItem>& names)
{
    const Bytes bytes = BuildItemTable(names);
    ItemCatalogue table;
    EXPECT_EQ(bytes.size(), table.Bytes.size());
    std::copy_n(bytes.begin(), std::min(bytes.size(), table.Bytes.size()), table.Bytes.begin());
    return table;
}

SaveGame ModelWithItems(const std::vector<ItemEntry>& items)
{
    SaveGame game;
    game.ItemCount = static_cast<std::int32_t>(items.size());
    game.Items.assign(items.begin(), items.end());
    return game;
}

class ItemListTest : public ::testing::Test {
protected:
    ItemListTest() : m_names(ItemTable({{17, kGaGgak}}))
    {
        m_client.setFixedSize(609, 429);
        m_before = new QLineEdit(&m_client);
        m_list = new ItemList(&m_client, m_model, m_names);
        m_after = new QLineEdit(&m_client);
        m_list->setStopAfterList(m_after);
        m_list->fillIdList();
    }

    void build(const std::vector<ItemEntry>& items)
    {
        m_model = ModelWithItems(items);
        m_list->BuildItemRows();
        m_list->revealRows();
        m_list->rememberShown();
        m_client.show();
    }

    template <class Control>
    [[nodiscard]] Control* control(const QString& name) const
    {
        auto* found = m_client.findChild<Control*>(name);
        if (found == nullptr) {
            throw std::runtime_error("no control " + name.toStdString());
        }
        return found;
    }

    [[nodiscard]] std::vector<FieldEdit> collect(QString* refusal = nullptr) const
    {
        BoxReading reading;
        std::vector<FieldEdit> edits;
        const bool taken = m_list->CollectItemRows(m_model, reading, edits);
        if (refusal != nullptr) {
            *refusal = taken ? QString() : reading.refusal();
        }
        return edits;
    }

    SaveGame m_model;
    ItemCatalogue m_names;
    QWidget m_client;
    ItemList* m_list = nullptr;
    QLineEdit* m_before = nullptr;
    QLineEdit* m_after = nullptr;
};

using Edits = std::vector<std::pair<std::string, std::int64_t>>;

Edits pairs(const std::vector<FieldEdit>& edits)
{
    Edits out;
    for (const FieldEdit& edit : edits) {
        out.emplace_back(edit.pointer, edit.value);
    }
    return out;
}

TEST_F(ItemListTest, ShowsEachRowOfTheModelByItsName)
{
    build({{17, 5}, {200, -1}, {0, 2147483647}});
    EXPECT_TRUE(control<QGroupBox>(QStringLiteral("Frame2"))->isVisible());
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cboItem(0)"))->currentIndex(), 17);
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtItemName(0)"))->text(), QStringLiteral("가갂"));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtItemAmount(0)"))->text(), QStringLiteral("5"));
    // An id outside the list: no selection, and the id as read.
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cboItem(1)"))->currentIndex(), -1);
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtItemName(1)"))->text(),
              QStringLiteral("알 수 없는 아이템 번호 200"));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtItemAmount(2)"))->text(), QStringLiteral("2147483647"));
    EXPECT_EQ(m_client.findChild<QComboBox*>(QStringLiteral("cboItem(3)")), nullptr);
    EXPECT_TRUE(collect().empty());
}

TEST_F(ItemListTest, NoItemsLeaveThePanelHidden)
{
    for (const std::int32_t count : {0, -1}) {
        m_model = ModelWithItems({});
        m_model.ItemCount = count;
        m_list->BuildItemRows();
        m_list->revealRows();
        m_client.show();
        EXPECT_FALSE(control<QGroupBox>(QStringLiteral("Frame2"))->isVisible()) << count;
        EXPECT_FALSE(m_list->hasEdits()) << count;
    }
}

// Only what the user changed comes back, in row order, and changing it back
// is no edit.
TEST_F(ItemListTest, GivesBackOnlyTheEditedRows)
{
    build({{1, 10}, {2, 20}, {3, 30}});
    QSignalSpy edited(m_list, &ItemList::edited);
    control<QLineEdit>(QStringLiteral("txtItemAmount(2)"))->setText(QStringLiteral("33"));
    control<QComboBox>(QStringLiteral("cboItem(0)"))->setCurrentIndex(17);
    EXPECT_EQ(edited.count(), 2);
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtItemName(0)"))->text(), QStringLiteral("가갂"));
    EXPECT_TRUE(m_list->hasEdits());
    EXPECT_EQ(pairs(collect()), (Edits{{ItemIdPointer(0), 17}, {ItemAmountPointer(2), 33}}));

    control<QLineEdit>(QStringLiteral("txtItemAmount(2)"))->setText(QStringLiteral("30"));
    control<QComboBox>(QStringLiteral("cboItem(0)"))->setCurrentIndex(1);
    EXPECT_FALSE(m_list->hasEdits());

    control<QLineEdit>(QStringLiteral("txtItemAmount(1)"))->setText(QStringLiteral("21"));
    m_list->rememberShown();
    EXPECT_FALSE(m_list->hasEdits());
    // A new build starts without edits.
    m_list->BuildItemRows();
    EXPECT_TRUE(collect().empty());
}

TEST_F(ItemListTest, ARefusedQuantityNamesItsRow)
{
    build({{1, 10}, {2, 20}});
    control<QLineEdit>(QStringLiteral("txtItemAmount(1)"))->setText(QStringLiteral("2147483648"));
    QString refusal;
    (void)collect(&refusal);
    EXPECT_TRUE(refusal.contains(QStringLiteral("아이템 2번째 줄의 수량"))) << refusal.toStdString();
}

// List, name and quantity, row after row; out of the last row to the stop
// after the list, back into the last row from it, and into the first from
// the stop before the list.
TEST_F(ItemListTest, TabWalksTheRowsAndLeavesForTheStopAfter)
{
    build({{1, 10}, {2, 20}});
    auto* const amount0 = control<QLineEdit>(QStringLiteral("txtItemAmount(0)"));
    amount0->setFocus();
    ASSERT_TRUE(m_list->tabFrom(amount0, true));
    EXPECT_EQ(m_client.focusWidget(), control<QComboBox>(QStringLiteral("cboItem(1)")));

    auto* const amount1 = control<QLineEdit>(QStringLiteral("txtItemAmount(1)"));
    amount1->setFocus();
    ASSERT_TRUE(m_list->tabFrom(amount1, true));
    EXPECT_EQ(m_client.focusWidget(), m_after);
    ASSERT_TRUE(m_list->tabFrom(m_after, false));
    EXPECT_EQ(m_client.focusWidget(), amount1);
    // Into row 0 from the stop before the list; a Tab that neither leaves
    // nor enters the list is not the list's.
    ASSERT_TRUE(m_list->tabFrom(m_before, true));
    EXPECT_EQ(m_client.focusWidget(), control<QComboBox>(QStringLiteral("cboItem(0)")));
    EXPECT_FALSE(m_list->tabFrom(m_after, true));
    EXPECT_FALSE(m_list->tabFrom(m_before, false));
}

} // namespace
} // namespace karben::test
