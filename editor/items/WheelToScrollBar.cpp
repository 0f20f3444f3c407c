#include "editor/items/WheelToScrollBar.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace karben {

WheelToScrollBar::WheelToScrollBar(QWidget* panel, QScrollBar* scrollBar) : QObject(panel), m_scrollBar(scrollBar)
{
    panel->installEventFilter(this);
}

bool WheelToScrollBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || m_scrollBar == nullptr) {
        return QObject::eventFilter(watched, event);
    }
    const auto* wheel = static_cast<const QWheelEvent*>(event);
    // A new event, not a spontaneous one: Qt passes it to no other widget,
    // so a scroll bar at its end cannot send it back here.
    QWheelEvent moved(QPointF(m_scrollBar->rect().center()), wheel->globalPosition(), wheel->pixelDelta(),
                      wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                      wheel->source(), wheel->pointingDevice());
    QCoreApplication::sendEvent(m_scrollBar, &moved);
    return true;
}

} // namespace karben
