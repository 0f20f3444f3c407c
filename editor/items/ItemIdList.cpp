#include "editor/items/ItemIdList.h"

#include "editor/items/ItemFinder.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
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
        shown.expanded = list()->finder() != nullptr && list()->finder()->isVisible();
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

QString ItemIdList::entryText(int index) const
{
    const QString id = itemText(index);
    const QString name = m_nameLookup ? m_nameLookup(index) : QString();
    return name.isEmpty() ? id : id + QStringLiteral("  ") + name;
}

void ItemIdList::showPopup()
{
    openFinder({});
}

void ItemIdList::hidePopup()
{
    if (m_finder != nullptr) {
        m_finder->hide();
    }
    QComboBox::hidePopup();
}

void ItemIdList::openFinder(const QString& typed)
{
    if (count() == 0) {
        return;
    }
    if (m_finder == nullptr) {
        m_finder = new ItemFinder(this);
        connect(m_finder, &ItemFinder::picked, this, &ItemIdList::pick);
    }
    QStringList entries;
    entries.reserve(count());
    for (int index = 0; index < count(); ++index) {
        entries << entryText(index);
    }
    m_finder->open(entries, currentIndex(), typed, this);
}

void ItemIdList::pick(int index)
{
    // As a pick from Qt's own drop-down: the selection, then the activation,
    // which comes even for the entry that was already selected.
    setCurrentIndex(index);
    emit activated(index);
    emit textActivated(itemText(index));
}

void ItemIdList::keyPressEvent(QKeyEvent* event)
{
    // Typed text looks for an item: the drop-down opens with it in its
    // search box. The arrows, Home, End and the page keys keep picking.
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace()) {
        openFinder(text);
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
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
