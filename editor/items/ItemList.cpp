// The item panel as it stands before any load, and what the window asks of it.

#include "editor/items/ItemList.h"

#include "editor/form/BoxText.h"
#include "editor/form/DesignLayout.h"
#include "editor/form/FormControls.h"
#include "editor/items/WheelToScrollBar.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringListModel>

namespace karben {

// Owned by the window, so it outlives its controls.
ItemList::ItemList(QWidget* client, const SaveGame& model, const ItemCatalogue& names)
    : SavePart(client->window()), m_model(model), m_names(names), m_edits(model)
{
    m_frame2 = new QGroupBox(QStringLiteral("아이템"), client);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2->setFocusPolicy(Qt::NoFocus);
    form::setTwipsRect(m_frame2, design::kItemFrame);
    m_frame2->hide();

    // The viewport clips the row holder, which moves up and down to scroll.
    m_picItemframe = new QWidget(m_frame2);
    m_picItemframe->setObjectName(QStringLiteral("picItemframe"));
    form::setBackground(m_picItemframe, QColor(255, 128, 128));
    form::setTwipsRect(m_picItemframe, design::kItemViewport);

    m_picItem = new QWidget(m_picItemframe);
    m_picItem->setObjectName(QStringLiteral("picItem"));
    form::setBackground(m_picItem, QColor(128, 128, 255));
    form::setTwipsRect(m_picItem, design::kItemHolder);

    // "0" to "135"; the Load event fills it, once.
    m_itemIdModel = new QStringListModel(this);
    createItemPool();
    // Item row 0 as the layout has it, before any load.
    ItemRowControls& row0 = m_itemPool.front();
    nameItemRow(row0, 0);
    // With the caret at 0, as a load leaves it, so the first fill needs no
    // reset of the boxes' scroll offset.
    setBoxText(row0.name, QStringLiteral("Text2"));
    setBoxText(row0.amount, QStringLiteral("Text3"));

    m_vScroll1 = new QScrollBar(Qt::Vertical, m_frame2);
    m_vScroll1->setObjectName(QStringLiteral("VScroll1"));
    m_vScroll1->setFocusPolicy(Qt::StrongFocus);
    form::setTwipsRect(m_vScroll1, design::kItemScrollBar);
    m_vScroll1->setRange(0, 0);
    m_vScroll1->setSingleStep(design::kItemScrollSmallStep);
    m_vScroll1->setPageStep(design::kItemScrollPageStep);
    // The list follows the thumb when it is released, not while it is dragged.
    m_vScroll1->setTracking(false);
    connect(m_vScroll1, &QScrollBar::valueChanged, this, &ItemList::onScrolled);
    // The wheel over the rows and the viewport scrolls them, as over the bar.
    new WheelToScrollBar(m_frame2, m_vScroll1);
}

ItemRowControls ItemList::createItemRowControls()
{
    ItemRowControls controls;
    // The default size adjust policy: the lists are placed by their twips
    // rectangles and never sized to their contents, and setting a policy
    // would build each list's popup at once.
    controls.list = new ItemIdList(m_picItem);
    form::setTwipsRect(controls.list, design::kItemIdList);
    controls.name = form::makeTextBox(m_picItem, {}, design::kItemName);
    controls.name->setReadOnly(true);
    controls.caption = form::makeLabel(m_picItem, "수량:", design::kItemCaption, Qt::AlignLeft);
    // Sized to its caption once, in row 0; the pool places the others as
    // row 0 stands.
    if (m_itemPool.empty()) {
        form::autoSizeLabel(controls.caption);
    }
    controls.amount = form::makeTextBox(m_picItem, {}, design::kItemAmount);
    controls.caption->setBuddy(controls.amount);
    return controls;
}

void ItemList::fillIdList()
{
    // Filled once: refilling a shared model would reset every row's list.
    QStringList ids;
    for (int id = 0; id < static_cast<int>(kItemDefCount); ++id) {
        ids.append(numberText(id));
    }
    m_itemIdModel->setStringList(ids);

    // Filling a list selects nothing; the model's first rows would select
    // its first entry.
    for (const ItemRowControls& controls : m_itemPool) {
        const QSignalBlocker quiet(controls.list);
        controls.list->setCurrentIndex(-1);
    }
}

void ItemList::revealRows()
{
    // A negative count has no rows either.
    m_frame2->setVisible(m_model.ItemCount > 0);
}

std::vector<QWidget*> ItemList::tabStops() const
{
    const ItemRowControls& row0 = m_itemPool.front();
    return {m_vScroll1, row0.list, row0.name, row0.amount};
}

} // namespace karben
