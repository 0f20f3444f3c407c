// The focus in the item rows. Tab and Shift+Tab go through the rows in the
// order of the rows, not of the pool: list, name and quantity, row after row,
// each control scrolled into view before it takes the focus. Whatever else
// gives a row's control the focus (a click, a screen reader) scrolls it into
// view too. A control whose row scrolls out of view leaves its focus with the
// viewport, which gives it back when the row is in view again.

#include "editor/items/ItemIdList.h"
#include "editor/items/ItemList.h"
#include "editor/items/ItemTabOrder.h"

#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <climits>

namespace karben {

bool ItemList::tabFrom(QWidget* from, bool next)
{
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (m_edits.rows() <= 0 || !m_frame2->isVisible() || from == nullptr) {
        return false;
    }
    if (const std::optional<ItemRowFocus> at = from == m_picItemframe ? m_heldFocus : itemRowFocusOf(from)) {
        if (const std::optional<ItemRowFocus> to = ItemTabOrder(m_edits.rows()).from(*at, next);
            to && focusItemRow(*to, reason)) {
            return true;
        }
        // Out of the list: on to the window's first stop, or back to what
        // stands before the list.
        if (QWidget* const beyond = next ? tabStopFrom(m_stopAfter, true) : tabStopFrom(m_vScroll1, false)) {
            beyond->setFocus(reason);
            return true;
        }
    } else if (from == (next ? tabStopFrom(m_vScroll1, false) : tabStopFrom(m_stopAfter, true))) {
        // Into the list: its first control from before it, its last from
        // after it.
        if (focusItemRow(ItemTabOrder(m_edits.rows()).entry(next), reason)) {
            return true;
        }
    }
    return false;
}

bool ItemList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && !m_restoringFocus) {
        if (const std::optional<ItemRowFocus> at = itemRowFocusOf(qobject_cast<QWidget*>(watched))) {
            scrollIntoView(*at);
        }
    }
    return QObject::eventFilter(watched, event);
}

QWidget* ItemList::focusWidget() const
{
    // The window's: the control that has the focus, or will have it when
    // the window is active again.
    return m_frame2->window()->focusWidget();
}

std::optional<ItemRowFocus> ItemList::itemRowFocusOf(const QWidget* widget) const
{
    for (const ItemRowControls& controls : m_itemPool) {
        if (controls.row < 0) {
            continue;
        }
        for (const ItemRowPart part : ItemTabOrder::kParts) {
            if (controls.part(part) == widget) {
                return ItemRowFocus{controls.row, part};
            }
        }
    }
    return std::nullopt;
}

QWidget* ItemList::tabStopFrom(QWidget* start, bool next) const
{
    // As Qt's own Tab walks the focus chain, passing over the item rows.
    const QWidget* const window = m_frame2->window();
    QWidget* widget = start;
    if (widget == nullptr) {
        return nullptr;
    }
    do {
        if (widget != window && widget->window() == window && (widget->focusPolicy() & Qt::TabFocus) &&
            widget->isEnabled() && widget->isVisibleTo(window) && widget->focusProxy() == nullptr &&
            !m_picItem->isAncestorOf(widget)) {
            return widget;
        }
        widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain();
    } while (widget != nullptr && widget != start);
    return nullptr;
}

bool ItemList::focusItemRow(const ItemRowFocus& target, Qt::FocusReason reason)
{
    scrollIntoView(target);
    const ItemRowControls* const controls = itemRowShowing(target.row);
    if (controls == nullptr) {
        return false; // beyond the scroll range of a list of millions
    }
    controls->part(target.part)->setFocus(reason);
    return true;
}

void ItemList::scrollIntoView(const ItemRowFocus& target)
{
    const form::TwipsRect place = itemRowPlace(target.row, target.part);
    const long long top = static_cast<long long>(form::twipsRect(m_picItem).top) + place.top;
    const long long bottom = top + place.height;
    const int viewport = form::twipsRect(m_picItemframe).height;
    if (top >= 0 && bottom <= viewport) {
        return;
    }
    // The least scrolling that shows the control whole.
    const long long value = top < 0 ? place.top : static_cast<long long>(place.top) + place.height - viewport;
    m_vScroll1->setValue(static_cast<int>(std::clamp<long long>(value, 0, m_vScroll1->maximum())));
}

void ItemList::moveFocusOutOfItemRow(const ItemRowControls& controls)
{
    QWidget* const focused = focusWidget();
    if (focused == nullptr || (focused != controls.list && focused != controls.name && focused != controls.amount)) {
        return;
    }
    // The row scrolled out of view (the wheel, the scroll bar) but the focus
    // stays with it: the viewport holds it until the row is back in view,
    // and Tab goes on from that row.
    if (const std::optional<ItemRowFocus> at = itemRowFocusOf(focused); at && controls.row >= 0) {
        m_heldFocus = at;
        m_picItemframe->setFocus(Qt::OtherFocusReason);
    } else {
        focused->clearFocus();
    }
}

void ItemList::restoreHeldFocus(const ItemRowControls& controls)
{
    if (!m_heldFocus || m_heldFocus->row != controls.row || focusWidget() != m_picItemframe) {
        return;
    }
    // Back in view as the list scrolls: given back without scrolling again.
    m_restoringFocus = true;
    controls.part(m_heldFocus->part)->setFocus(Qt::OtherFocusReason);
    m_restoringFocus = false;
    m_heldFocus.reset();
}

} // namespace karben
