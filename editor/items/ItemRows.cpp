// The item rows: a small pool of row controls over the model. As the scroll
// value changes, the pool rows are placed and filled for the rows in view;
// what the user changes is kept by row and collected on each save.

#include "editor/form/BoxText.h"
#include "editor/form/FormControls.h"
#include "editor/items/ItemIdList.h"
#include "editor/items/ItemList.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringListModel>

#include <algorithm>
#include <climits>

namespace karben {

using form::twipsRect;

namespace {

int clampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// A box keeps the offset by which its last paint scrolled a wide text, and
// with the caret at 0 the next paint scrolls back only as far as the new
// text allows: after a typed text wider than the new one it shows the new
// text's tail (Qt has no call that resets the offset). A box whose texts
// were all set here, caret at 0, was never scrolled; one the user typed in
// or moved the caret in is painted empty once, which starts it over.
void setRowBoxText(QLineEdit* box, const QString& text)
{
    if (box->cursorPosition() != 0 || box->isModified()) {
        box->clear();
        QPixmap pixel(1, 1);
        box->render(&pixel, QPoint(), QRegion(0, 0, 1, 1));
    }
    setBoxText(box, text);
}

} // namespace

QWidget* ItemRowControls::part(ItemRowPart which) const
{
    switch (which) {
    case ItemRowPart::List:
        return list;
    case ItemRowPart::Name:
        return name;
    case ItemRowPart::Caption:
        return caption;
    case ItemRowPart::Amount:
        return amount;
    }
    return nullptr;
}

void ItemList::ClearItemRows()
{
    // Edits belong to the rows of the previous load.
    m_edits.clear();
    for (ItemRowControls& controls : m_itemPool) {
        releaseItemRow(controls);
    }
    m_heldFocus.reset();

    const form::TwipsRect name0 = m_layout.place(0, ItemRowPart::Name);
    form::TwipsRect holder = twipsRect(m_picItem);
    holder.height = 2 * name0.top + name0.height;
    form::setHolderTwipsRect(m_picItem, holder);
    // Lowering the maximum brings the value to 0, which moves the rows back
    // through the scroll bar's change handler.
    m_vScroll1->setMaximum(0);
    m_vScroll1->setEnabled(false);
    m_frame2->hide();
}

void ItemList::BuildItemRows()
{
    ClearItemRows();
    const int rows = ItemEditState::rowsOf(m_model);
    if (rows == 0) {
        return;
    }
    m_edits.setRows(rows);

    // The gap above the first row is repeated below the last.
    const form::TwipsRect name0 = m_layout.place(0, ItemRowPart::Name);
    const long long lastTop = name0.top + static_cast<long long>(itemRowPitch(name0.height)) * (rows - 1);
    form::TwipsRect holder = twipsRect(m_picItem);
    holder.height = clampToInt(lastTop + name0.height + name0.top);
    form::setHolderTwipsRect(m_picItem, holder);
    placeItemRows();

    // Held as a full int, not 16 bits, so that the rows of a long list can
    // be scrolled into view (all of them up to six million rows).
    const long long range = static_cast<long long>(holder.height) - twipsRect(m_picItemframe).height;
    if (range <= 0) {
        m_vScroll1->setEnabled(false);
        return;
    }
    m_vScroll1->setMaximum(clampToInt(range));
    m_vScroll1->setEnabled(true);
}

bool ItemList::CollectItemRows(const SaveGame& game, BoxReading& reading, std::vector<FieldEdit>& edits) const
{
    Q_ASSERT(&game == &m_model);
    return CollectItemRows(reading, edits);
}

void ItemList::createItemPool()
{
    // Row 0 first: its controls give the places of every row, and with
    // them the size of the pool.
    addPoolRow();
    std::array<form::TwipsRect, kItemRowParts> row0{};
    for (int part = 0; part < kItemRowParts; ++part) {
        row0[static_cast<std::size_t>(part)] = twipsRect(m_itemPool.front().part(static_cast<ItemRowPart>(part)));
    }
    m_layout.setRow0(row0);
    // All are made here; no control is made or removed after the window is
    // built.
    const std::size_t size = m_layout.poolSize(twipsRect(m_picItemframe).height);
    while (m_itemPool.size() < size) {
        addPoolRow();
    }
}

void ItemList::addPoolRow()
{
    const std::size_t slot = m_itemPool.size();
    ItemRowControls controls = createItemRowControls();
    {
        const QSignalBlocker quiet(controls.list);
        controls.list->setModel(m_itemIdModel);
        controls.list->setCurrentIndex(-1);
    }
    controls.list->setNameLookup([this](int id) {
        const std::optional<std::string> name = LookupItemName(m_names, id);
        return name ? QString::fromStdString(*name) : QString();
    });
    // The handlers take the row the pool row shows at the time.
    const auto pick = [this, slot] { onItemPicked(m_itemPool[slot].row); };
    connect(controls.list, &QComboBox::activated, this, pick);
    connect(controls.list, &QComboBox::currentIndexChanged, this, pick);
    connect(controls.amount, &QLineEdit::textChanged, this,
            [this, slot](const QString& text) { onAmountTyped(m_itemPool[slot].row, text); });
    for (QWidget* focusable : {static_cast<QWidget*>(controls.list), static_cast<QWidget*>(controls.name),
                               static_cast<QWidget*>(controls.amount)}) {
        focusable->installEventFilter(this);
    }
    watchItemRowMenu(controls);
    if (slot > 0) {
        // Only row 0 stands in the layout; the others wait hidden, each
        // after the one before in the focus chain.
        const ItemRowControls& before = m_itemPool.back();
        form::chainTabOrder({before.amount, controls.list, controls.name, controls.amount});
        for (int part = 0; part < kItemRowParts; ++part) {
            controls.part(static_cast<ItemRowPart>(part))->hide();
        }
    }
    m_itemPool.push_back(controls);
}

form::TwipsRect ItemList::itemRowPlace(int row, ItemRowPart part) const
{
    return m_layout.place(row, part);
}

void ItemList::placeItemRows()
{
    const std::vector<int> shown =
        m_layout.rowsOfPool(twipsRect(m_picItem).top, m_picItemframe->height(), m_edits.rows(), m_itemPool.size());
    for (std::size_t slot = 0; slot < m_itemPool.size(); ++slot) {
        ItemRowControls& controls = m_itemPool[slot];
        const int row = shown[slot];
        if (row < 0) {
            releaseItemRow(controls);
            continue;
        }
        if (controls.row != row) {
            fillItemRow(controls, row);
        }
        for (int part = 0; part < kItemRowParts; ++part) {
            const auto which = static_cast<ItemRowPart>(part);
            form::setTwipsRectInHolder(controls.part(which), itemRowPlace(row, which));
        }
    }
}

void ItemList::nameItemRow(ItemRowControls& controls, int row)
{
    controls.list->setObjectName(form::elementName(QStringLiteral("cboItem"), row));
    controls.name->setObjectName(form::elementName(QStringLiteral("txtItemName"), row));
    controls.caption->setObjectName(form::elementName(QStringLiteral("lblItem"), row));
    controls.amount->setObjectName(form::elementName(QStringLiteral("txtItemAmount"), row));
}

void ItemList::fillItemRow(ItemRowControls& controls, int row)
{
    // What the row had (focus, cursor, selection) does not pass to another.
    moveFocusOutOfItemRow(controls);
    controls.row = row;
    nameItemRow(controls, row);
    const QString place = QStringLiteral("아이템 %1번째 줄 ").arg(row + 1);
    controls.name->setAccessibleName(place + QStringLiteral("이름"));
    controls.caption->setAccessibleName(place + controls.caption->text());
    controls.amount->setAccessibleName(place + QStringLiteral("수량"));

    const std::int32_t itemId = m_edits.itemIdShown(row);
    {
        // An id outside the list shows no selection.
        const QSignalBlocker quiet(controls.list);
        controls.list->setCurrentIndex(itemId >= 0 && itemId < controls.list->count() ? itemId : -1);
    }
    // The name follows the selection, even one the list already had, which
    // emits nothing. Each box shows the start of its text, as a new box
    // would, however far a wide text had scrolled it.
    const QString name = itemNameText(controls);
    setRowBoxText(controls.name, name);
    // The list is read with the id and the item's name.
    controls.list->setPlace(place + QStringLiteral("번호"), name);
    {
        const QSignalBlocker quiet(controls.amount);
        setRowBoxText(controls.amount, m_edits.amountShown(row));
    }
    for (int part = 0; part < kItemRowParts; ++part) {
        controls.part(static_cast<ItemRowPart>(part))->show();
    }
    restoreHeldFocus(controls);
}

void ItemList::showItemAmounts()
{
    for (ItemRowControls& controls : m_itemPool) {
        if (controls.row < 0) {
            continue;
        }
        const QSignalBlocker quiet(controls.amount);
        setRowBoxText(controls.amount, m_edits.amountShown(controls.row));
    }
}

void ItemList::releaseItemRow(ItemRowControls& controls)
{
    if (controls.row < 0 && controls.list->objectName().isEmpty()) {
        return;
    }
    moveFocusOutOfItemRow(controls);
    controls.row = -1;
    for (int part = 0; part < kItemRowParts; ++part) {
        QWidget* const widget = controls.part(static_cast<ItemRowPart>(part));
        widget->hide();
        widget->setObjectName(QString());
    }
}

ItemRowControls* ItemList::itemRowShowing(int row)
{
    for (ItemRowControls& controls : m_itemPool) {
        if (row >= 0 && controls.row == row) {
            return &controls;
        }
    }
    return nullptr;
}

QString ItemList::itemNameText(const ItemRowControls& controls) const
{
    const int selected = controls.list->currentIndex();
    if (const std::optional<std::string> found = LookupItemName(m_names, selected)) {
        return QString::fromStdString(*found);
    }
    // No selection: the id as read, which is outside the list.
    const std::int64_t id = controls.row >= 0 ? m_model.Items[static_cast<std::size_t>(controls.row)].ItemId : selected;
    return QStringLiteral("알 수 없는 아이템 번호 %1").arg(numberText(id));
}

void ItemList::onItemPicked(int row)
{
    ItemRowControls* const controls = itemRowShowing(row);
    if (controls == nullptr) {
        return;
    }
    if (const int selected = controls->list->currentIndex(); selected >= 0) {
        m_edits.pickItem(row, selected);
    }
    setRowBoxText(controls->name, itemNameText(*controls));
    emit edited();
}

void ItemList::onAmountTyped(int row, const QString& text)
{
    if (row >= 0) {
        m_edits.typeAmount(row, text);
        emit edited();
    }
}

void ItemList::onScrolled()
{
    form::TwipsRect holder = twipsRect(m_picItem);
    holder.top = -m_vScroll1->value();
    form::setHolderTwipsRect(m_picItem, holder);
    placeItemRows();
}

} // namespace karben
