// The item rows' context menu and its "모든 수량 바꾸기…": one text for
// every row's quantity, held once for all rows and taken at "저장" row by
// row, as if it had been typed into each box.

#include "editor/form/BoxText.h"
#include "editor/items/ItemList.h"
#include "editor/messages/Messages.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>

#include <functional>
#include <utility>

namespace karben {

namespace {

// A right click, the Menu key or Shift+F10 on a control of an item row.
class ItemRowMenuKeys : public QObject {
public:
    using Show = std::function<void(QWidget* row, const QPoint& globalPos)>;

    ItemRowMenuKeys(QObject* parent, Show show) : QObject(parent), m_show(std::move(show)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* const widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr) {
            return false;
        }
        if (event->type() == QEvent::ContextMenu) {
            const auto* request = static_cast<QContextMenuEvent*>(event);
            m_show(widget, request->reason() == QContextMenuEvent::Mouse ? request->globalPos() : below(widget));
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool menuKey = key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier;
            const bool shiftF10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
            if (menuKey || shiftF10) {
                m_show(widget, below(widget));
                return true;
            }
        }
        return false;
    }

private:
    // From the keyboard the menu opens under the control, not at the mouse.
    static QPoint below(const QWidget* widget) { return widget->mapToGlobal(QPoint(0, widget->height())); }

    Show m_show;
};

} // namespace

void ItemList::watchItemRowMenu(const ItemRowControls& controls)
{
    auto* keys = new ItemRowMenuKeys(
        controls.list, [this](QWidget* row, const QPoint& globalPos) { showItemRowMenu(row, globalPos); });
    for (int part = 0; part < kItemRowParts; ++part) {
        controls.part(static_cast<ItemRowPart>(part))->installEventFilter(keys);
    }
}

void ItemList::showItemRowMenu(QWidget* row, const QPoint& globalPos)
{
    // The boxes keep their own entries (copy, paste) above ours.
    auto* box = qobject_cast<QLineEdit*>(row);
    QMenu* menu = box != nullptr ? box->createStandardContextMenu() : new QMenu(row);
    menu->setObjectName(QStringLiteral("itemRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (box != nullptr) {
        menu->addSeparator();
    }
    QAction* all = menu->addAction(QStringLiteral("모든 수량 바꾸기…"));
    all->setObjectName(QStringLiteral("mnuAllAmounts"));
    all->setEnabled(m_edits.rows() > 0);
    connect(all, &QAction::triggered, this, &ItemList::onSetAllAmounts);
    // Not exec(): the menu must not hold up whoever opened it.
    menu->popup(globalPos);
}

void ItemList::onSetAllAmounts()
{
    if (m_edits.rows() <= 0 || !mayRunCommand()) {
        return;
    }
    // Starts from the quantity of the row that has the focus, if any.
    QString initial;
    if (const QWidget* focused = focusWidget()) {
        if (const std::optional<ItemRowFocus> at = itemRowFocusOf(focused)) {
            if (const ItemRowControls* controls = itemRowShowing(at->row)) {
                initial = controls->amount->text();
            }
        }
    }
    const TextQuestion question{QStringLiteral("모든 아이템(%1줄)의 수량을 무엇으로 바꿀까요?").arg(m_edits.rows()),
                                initial};
    const std::optional<QString> text = askText(m_frame2->window(), question);
    if (text) {
        applyAllAmounts(*text);
    }
}

void ItemList::applyAllAmounts(const QString& text)
{
    m_edits.giveAllAmounts(text);
    showItemAmounts();
    emit edited();
}

} // namespace karben
