#include "editor/ItemIdList.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QWheelEvent>

namespace karben {

namespace {

// Qt's own interface for a list names it by its current text on Linux (a
// screen reader there would hear "17" alone); this one says the list's
// accessible name everywhere, with the id as its value.
class ItemIdListAccessible : public QAccessibleWidget {
public:
    explicit ItemIdListAccessible(ItemIdList* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value || (kind == QAccessible::Name && list()->accessibleName().isEmpty())) {
            return list()->currentText();
        }
        return QAccessibleWidget::text(kind);
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State shown = QAccessibleWidget::state();
        shown.expandable = true;
        shown.expanded = list()->view()->isVisible();
        return shown;
    }

    [[nodiscard]] QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
        } else if (state().expanded) {
            list()->hidePopup();
        } else {
            list()->showPopup();
        }
    }

private:
    [[nodiscard]] ItemIdList* list() const { return static_cast<ItemIdList*>(widget()); }
};

QAccessibleInterface* accessibleItemIdList(const QString& className, QObject* object)
{
    if (className == QLatin1String(ItemIdList::staticMetaObject.className())) {
        if (auto* list = qobject_cast<ItemIdList*>(object)) {
            return new ItemIdListAccessible(list);
        }
    }
    return nullptr;
}

} // namespace

ItemIdList::ItemIdList(QWidget* parent) : QComboBox(parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleItemIdList);
        return true;
    }();
    (void)accessible;
    setEditable(false);
    // Not Qt::WheelFocus: a wheel over the list must not give it the focus,
    // and with it the wheel.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::currentIndexChanged, this, &ItemIdList::updateAccessibleName);
}

void ItemIdList::setNameLookup(NameLookup lookup)
{
    m_nameLookup = std::move(lookup);
    updateAccessibleName();
}

void ItemIdList::setPlace(const QString& place, const QString& unselected)
{
    m_place = place;
    m_unselected = unselected;
    updateAccessibleName();
}

void ItemIdList::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        // To what holds the list.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void ItemIdList::updateAccessibleName()
{
    if (m_place.isEmpty()) {
        return;
    }
    const int selected = currentIndex();
    QString said = m_unselected;
    if (selected >= 0) {
        said = itemText(selected);
        const QString name = m_nameLookup ? m_nameLookup(selected) : QString();
        if (!name.isEmpty()) {
            said += QStringLiteral(", ") + name;
        }
    }
    setAccessibleName(m_place + QStringLiteral(": ") + said);
}

} // namespace karben
