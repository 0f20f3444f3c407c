// The focus in the item rows. Tab and Shift+Tab go through the rows in the
// order of the rows, not of the pool: list, name and quantity, row after row,
// each control scrolled into view before it takes the focus. Whatever else
// gives a row's control the focus (a click, a screen reader) scrolls it into
// view too, and a control whose row leaves the view gives the focus up.

#include "editor/ItemIdList.h"
#include "editor/KarbenEditor.h"

#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <climits>

namespace karben {

namespace {

// The parts Tab visits; the caption takes no focus.
constexpr std::array<ItemRowPart, 3> kTabParts = {ItemRowPart::List, ItemRowPart::Name, ItemRowPart::Amount};

std::optional<ItemRowFocus> neighbour(const ItemRowFocus& at, bool next, int rows)
{
    const auto part = std::find(kTabParts.begin(), kTabParts.end(), at.part);
    if (part == kTabParts.end()) {
        return std::nullopt;
    }
    if (next) {
        if (part + 1 != kTabParts.end()) {
            return ItemRowFocus{at.row, *(part + 1)};
        }
        return at.row + 1 < rows ? std::optional(ItemRowFocus{at.row + 1, kTabParts.front()}) : std::nullopt;
    }
    if (part != kTabParts.begin()) {
        return ItemRowFocus{at.row, *(part - 1)};
    }
    return at.row > 0 ? std::optional(ItemRowFocus{at.row - 1, kTabParts.back()}) : std::nullopt;
}

} // namespace

bool KarbenEditor::focusNextPrevChild(bool next)
{
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    QWidget* const from = focusWidget();
    if (m_itemRows > 0 && m_frame2->isVisible() && from != nullptr) {
        if (const std::optional<ItemRowFocus> at = itemRowFocusOf(from)) {
            if (const std::optional<ItemRowFocus> to = neighbour(*at, next, m_itemRows);
                to && focusItemRow(*to, reason)) {
                return true;
            }
            // Out of the list: on to the money box, or back to what stands
            // before the list.
            if (QWidget* const beyond = next ? tabStopFrom(m_text1, true) : tabStopFrom(m_vScroll1, false)) {
                beyond->setFocus(reason);
                return true;
            }
        } else if (from == (next ? tabStopFrom(m_vScroll1, false) : tabStopFrom(m_text1, true))) {
            // Into the list: its first control from before it, its last from
            // after it.
            const ItemRowFocus to =
                next ? ItemRowFocus{0, kTabParts.front()} : ItemRowFocus{m_itemRows - 1, kTabParts.back()};
            if (focusItemRow(to, reason)) {
                return true;
            }
        }
    }
    return QMainWindow::focusNextPrevChild(next);
}

bool KarbenEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (const std::optional<ItemRowFocus> at = itemRowFocusOf(qobject_cast<QWidget*>(watched))) {
            scrollIntoView(*at);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

std::optional<ItemRowFocus> KarbenEditor::itemRowFocusOf(const QWidget* widget) const
{
    for (const ItemRowControls& controls : m_itemPool) {
        if (controls.row < 0) {
            continue;
        }
        for (const ItemRowPart part : kTabParts) {
            if (controls.part(part) == widget) {
                return ItemRowFocus{controls.row, part};
            }
        }
    }
    return std::nullopt;
}

QWidget* KarbenEditor::tabStopFrom(QWidget* start, bool next) const
{
    // As Qt's own Tab walks the focus chain, passing over the item rows.
    QWidget* widget = start;
    do {
        if (widget != this && widget->window() == this && (widget->focusPolicy() & Qt::TabFocus) &&
            widget->isEnabled() && widget->isVisibleTo(this) && widget->focusProxy() == nullptr &&
            !m_picItem->isAncestorOf(widget)) {
            return widget;
        }
        widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain();
    } while (widget != nullptr && widget != start);
    return nullptr;
}

bool KarbenEditor::focusItemRow(const ItemRowFocus& target, Qt::FocusReason reason)
{
    scrollIntoView(target);
    const ItemRowControls* const controls = itemRowShowing(target.row);
    if (controls == nullptr) {
        return false; // beyond the scroll range of a list of millions
    }
    controls->part(target.part)->setFocus(reason);
    return true;
}

void KarbenEditor::scrollIntoView(const ItemRowFocus& target)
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

void KarbenEditor::moveFocusOutOfItemRow(const ItemRowControls& controls)
{
    QWidget* const focused = focusWidget();
    if (focused == nullptr || (focused != controls.list && focused != controls.name && focused != controls.amount)) {
        return;
    }
    // To the scroll bar, which moved the row away; nowhere when it cannot
    // take the focus.
    if (m_vScroll1->isEnabled() && m_vScroll1->isVisibleTo(this)) {
        m_vScroll1->setFocus(Qt::OtherFocusReason);
    } else {
        focused->clearFocus();
    }
}

} // namespace karben
