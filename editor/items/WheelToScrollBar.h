#pragma once

// A wheel anywhere over a panel scrolls the panel: wheel events that reach
// the panel (from its background, its boxes, and the lists that pass the
// wheel on) move its scroll bar, with the scroll bar's own steps.

#include <QObject>
#include <QPointer>

class QScrollBar;
class QWidget;

namespace karben {

class WheelToScrollBar : public QObject {
    Q_OBJECT

public:
    // Watches `panel` from now on, as its child.
    WheelToScrollBar(QWidget* panel, QScrollBar* scrollBar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QScrollBar> m_scrollBar;
};

} // namespace karben
