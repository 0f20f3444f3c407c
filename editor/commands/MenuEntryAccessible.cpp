/*
 * Gives marked menu entries an accessible interface whose description is their tool tip.
 * describeByToolTip installs a factory and marks the action with a property; when Qt needs an
 * interface, the factory answers for marked actions and leaves other objects to Qt. The interface
 * keeps only a guarded pointer to its action and works out text, place and state at each query, so
 * a tool tip changed later needs no further call.
 */
#include "editor/commands/MenuEntryAccessible.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QVariant>

namespace karben {

namespace {

constexpr char kDescribedByToolTip[] = "karbenDescribedByToolTip";

// An entry of a menu, as Qt's own menu item interface gives it, with the
// tool tip as its description.
class MenuEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit MenuEntryAccessible(QAction* action) : m_action(action) {}

    // Turns false once the action is deleted or belongs to no menu. It has to hold before text()
    // or state() is called, as both use the action directly.
    [[nodiscard]] bool isValid() const override { return m_action != nullptr && menu() != nullptr; }
    [[nodiscard]] QObject* object() const override { return m_action; }
    [[nodiscard]] QWindow* window() const override
    {
        const QMenu* shown = menu();
        return shown != nullptr ? shown->windowHandle() : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(menu());
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface* focusChild() const override { return nullptr; }

    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return QString(m_action->text()).remove(QLatin1Char('&'));
        case QAccessible::Description:
            return m_action->toolTip();
        case QAccessible::Accelerator:
            return m_action->shortcut().toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    [[nodiscard]] QRect rect() const override
    {
        const QMenu* shown = menu();
        if (shown == nullptr) {
            return {};
        }
        const QRect place = shown->actionGeometry(m_action);
        // actionGeometry is relative to the menu, while accessibility wants screen coordinates: an
        // entry at (0, 22) in a menu at (100, 50) is reported at (100, 72).
        return {shown->mapToGlobal(place.topLeft()), place.size()};
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::MenuItem; }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State shown;
        const QMenu* owner = menu();
        shown.focusable = true;
        shown.invisible = owner == nullptr || !owner->isVisible() || !m_action->isVisible();
        // An action has no keyboard focus of its own, so the menu's highlighted entry counts as
        // the focused one.
        shown.focused = owner != nullptr && owner->activeAction() == m_action;
        shown.hotTracked = owner != nullptr && owner->style()->styleHint(QStyle::SH_Menu_MouseTracking, nullptr, owner);
        shown.disabled = !m_action->isEnabled();
        return shown;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast moves the pointer to the second base before it becomes void*; a plain `this`
        // would hand Qt the wrong part of the object.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && m_action->isEnabled()) {
            m_action->trigger();
        }
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    [[nodiscard]] QMenu* menu() const
    {
        if (m_action == nullptr) {
            return nullptr;
        }
        // An action can sit in several menus and other widgets; the first menu found stands for it
        // in parent(), rect() and state().
        for (QObject* shown : m_action->associatedObjects()) {
            if (auto* owner = qobject_cast<QMenu*>(shown)) {
                return owner;
            }
        }
        return nullptr;
    }

    QPointer<QAction> m_action;
};

QAccessibleInterface* describedEntry(const QString& className, QObject* object)
{
    auto* action = qobject_cast<QAction*>(object);
    // Qt asks again for each class name up the object's inheritance, so the name is checked
    // besides the cast. Null passes the object on to the next factory.
    if (className != QLatin1String("QAction") || action == nullptr || !action->property(kDescribedByToolTip).toBool()) {
        return nullptr;
    }
    // Qt's accessibility cache owns the interface from here on.
    return new MenuEntryAccessible(action);
}

} // namespace

void describeByToolTip(QAction* entry)
{
    // The initializer runs on the first call only, however many entries are marked.
    static const bool installed = [] {
        QAccessible::installFactory(describedEntry);
        return true;
    }();
    (void)installed;
    entry->setProperty(kDescribedByToolTip, true);
}

} // namespace karben
