// The item rows: one row of real controls per item entry, built on each load
// from row 0, scrolled inside the item viewport, collected on each save.

#include "editor/BoxText.h"
#include "editor/KarbenEditor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringListModel>

#include <algorithm>
#include <climits>

namespace karben {

using form::twipsRect;

namespace {

constexpr int kRowGap = 60; // between one name box and the next row's

// The rows the model has entries for; none for a count of 0 or less.
int rowCount(const SaveGame& game)
{
    return std::clamp<int>(game.ItemCount, 0, static_cast<int>(std::min<std::size_t>(game.Items.size(), INT_MAX)));
}

int clampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

void KarbenEditor::ClearItemRows()
{
    // The rows of the previous load are 1 to PreviousItemCount - 1.
    for (int index = m_previousItemCount - 1; index >= 1; --index) {
        (void)m_txtItemName.unload(index);
        (void)m_cboItem.unload(index);
        (void)m_lblItem.unload(index);
        (void)m_txtItemAmount.unload(index);
    }

    const form::TwipsRect name0 = twipsRect(m_txtItemName.at(0));
    form::setTwipsHeight(m_picItem, 2 * name0.top + name0.height);
    // Lowering the maximum brings the value to 0, which moves the rows back
    // through the scroll bar's change handler.
    m_vScroll1->setMaximum(0);
    m_vScroll1->setEnabled(false);
    m_frame2->hide();
}

bool KarbenEditor::createItemRow(int index)
{
    // The pitch follows the name box, not the taller list. Made in the order
    // Tab visits them (see BuildItemRows).
    const int offset = index * (twipsRect(m_txtItemName.at(0)).height + kRowGap);
    QComboBox* const list = m_cboItem.load(index, offset);
    QLineEdit* const name = m_txtItemName.load(index, offset);
    QLabel* const caption = m_lblItem.load(index, offset);
    QLineEdit* const amount = m_txtItemAmount.load(index, offset);
    if (name == nullptr || list == nullptr || caption == nullptr || amount == nullptr) {
        return false;
    }

    {
        const QSignalBlocker quiet(list);
        list->setModel(m_itemIdModel);
    }
    connect(list, &QComboBox::activated, this, [this, index] { onCboItemClick(index); });

    name->show();
    list->show();
    caption->show();
    amount->show();
    return true;
}

void KarbenEditor::setRowSelection(int index, std::int32_t itemId)
{
    QComboBox* const list = m_cboItem.at(index);
    const bool listed = itemId >= 0 && itemId < list->count();
    {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(listed ? itemId : -1);
    }
    // The name must follow even when the selection did not change, which
    // emits nothing.
    onCboItemClick(index);
}

void KarbenEditor::BuildItemRows()
{
    ClearItemRows();
    const int rows = rowCount(m_saveGame);
    if (rows == 0) {
        return;
    }

    m_picItem->setUpdatesEnabled(false);
    // Each copy takes element 0's texts, which the loop below replaces for
    // every row: empty ones cost nothing to copy.
    m_txtItemName.at(0)->clear();
    m_txtItemAmount.at(0)->clear();
    for (int index = 1; index < rows; ++index) {
        if (!createItemRow(index)) {
            break;
        }
    }
    const int built = std::min(rows, m_txtItemAmount.size());
    if (built > 1) {
        // Tab goes through each row as through row 0: list, name, quantity,
        // then on to the money box and the buttons. New controls join the end
        // of the focus chain, which is behind the buttons, in the order they
        // were made; moving the money box and the buttons behind the last row
        // gives that order with three moves. (A setTabOrder per row walks the
        // focus chain, which grows with every row.)
        setTabOrder(m_txtItemAmount.at(built - 1), m_text1);
        setTabOrder(m_text1, m_command1);
        setTabOrder(m_command1, m_command2);
    }
    for (int index = 0; index < built; ++index) {
        const ItemEntry& entry = m_saveGame.Items[static_cast<std::size_t>(index)];
        setRowSelection(index, entry.ItemId);
        m_txtItemAmount.at(index)->setText(numberText(entry.Amount));
    }

    const form::TwipsRect first = twipsRect(m_txtItemName.at(0));
    const form::TwipsRect last = twipsRect(m_txtItemName.at(built - 1));
    form::setTwipsHeight(m_picItem, clampToInt(static_cast<long long>(last.top) + last.height + first.top));
    m_picItem->setUpdatesEnabled(true);

    // Held as a full int, not 16 bits, so every row of a long list can be
    // scrolled into view.
    const long long range = static_cast<long long>(twipsRect(m_picItem).height) - twipsRect(m_picItemframe).height;
    if (range <= 0) {
        m_vScroll1->setEnabled(false);
        return;
    }
    m_vScroll1->setMaximum(clampToInt(range));
    m_vScroll1->setEnabled(true);
}

QString KarbenEditor::CollectItemRows(SaveGame& game) const
{
    const int rows = std::min(rowCount(game), m_txtItemAmount.size());
    for (int index = 0; index < rows; ++index) {
        ItemEntry& entry = game.Items[static_cast<std::size_t>(index)];
        const QComboBox* const list = m_cboItem.at(index);
        // A row without a selection holds an id outside the list, which goes
        // back as it was read.
        if (list->currentIndex() >= 0) {
            entry.ItemId = boxNumber(list->currentText()).value_or(entry.ItemId);
        }
        const QString text = m_txtItemAmount.at(index)->text();
        const std::optional<std::int32_t> amount = boxNumber(text);
        if (!amount) {
            return refusedNumberMessage(QStringLiteral("아이템 %1번째 줄의 수량").arg(index + 1), text);
        }
        entry.Amount = *amount;
    }
    return {};
}

void KarbenEditor::onCboItemClick(int index)
{
    const QComboBox* const list = m_cboItem.at(index);
    QLineEdit* const name = m_txtItemName.at(index);
    if (list == nullptr || name == nullptr) {
        return;
    }
    const int selected = list->currentIndex();
    if (const std::optional<std::string> found = LookupItemName(m_itemCatalogue, selected)) {
        name->setText(QString::fromStdString(*found));
        return;
    }
    const bool stored = index < static_cast<int>(m_saveGame.Items.size());
    const std::int64_t id = stored ? m_saveGame.Items[static_cast<std::size_t>(index)].ItemId : selected;
    name->setText(QStringLiteral("알 수 없는 아이템 번호 %1").arg(numberText(id)));
}

void KarbenEditor::onVScroll1Change()
{
    form::setTwipsTop(m_picItem, -m_vScroll1->value());
}

} // namespace karben
