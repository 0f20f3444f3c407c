#include "editor/SaveDrop.h"

#include "editor/Messages.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace karben {

namespace {

// The window's own boxes, and any other modal dialog Qt shows.
bool questionOpen()
{
    return QuestionIsOpen() || QApplication::activeModalWidget() != nullptr;
}

} // namespace

SaveDropFilter::SaveDropFilter(QWidget* window, Handler handler) : QObject(window), m_handler(std::move(handler))
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->acceptDrops()) {
            child->installEventFilter(this);
        }
    }
}

bool SaveDropFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return QObject::eventFilter(watched, event);
    }
    // QDragEnterEvent and QDragMoveEvent are drop events too.
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    if (data == nullptr || !data->hasUrls()) {
        return QObject::eventFilter(watched, event);
    }
    if (questionOpen()) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        // Not inside the drop: a question asked there would hold the program
        // the file came from until it is answered.
        QTimer::singleShot(0, this, [this, urls = data->urls()] {
            if (!questionOpen()) {
                m_handler(urls);
            }
        });
    }
    return true;
}

} // namespace karben
