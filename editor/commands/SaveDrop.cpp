/*
 * Catches file drags over the window and its drop-taking children before the widgets handle them,
 * and passes the URLs to the handler once the drop event is over. droppedSave then narrows such a
 * list to one local path, or shows a message and returns an empty string. An open question or
 * modal dialog is checked for twice, during the drag and again just before the handler runs.
 */
#include "editor/commands/SaveDrop.h"

#include "editor/messages/Messages.h"
#include "editor/messages/Particles.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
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
    // findChildren goes through all levels but sees only what exists now, so the filter has to be
    // made after the controls.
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
    // Drags without URLs, such as plain text, go on to the widget.
    if (data == nullptr || !data->hasUrls()) {
        return QObject::eventFilter(watched, event);
    }
    // Ignored yet reported as handled: returning false would let a text box take the URL itself.
    if (questionOpen()) {
        drop->ignore();
        return true;
    }
    // Copy, whatever the source proposed, so that it does not treat the drop as a move and remove
    // its file.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // The lambda holds its own list of URLs, since the mime data belongs to the drag and may be
    // gone when the timer fires.
    if (type == QEvent::Drop) {
        // Not inside the drop: a question asked there would hold the program
        // the file came from until it is answered.
        QTimer::singleShot(0, this, [this, urls = data->urls()] {
            // A question may have opened since the drop; the URLs are then dropped silently.
            if (!questionOpen()) {
                m_handler(urls);
            }
        });
    }
    return true;
}

QString droppedSave(QWidget* window, const QList<QUrl>& urls)
{
    // An empty list ends here too, with a count of 0 in the message.
    if (urls.size() != 1) {
        showMessage(
            window,
            QStringLiteral("세이브 파일은 한 번에 하나만 열 수 있습니다. 놓은 것이 %1개입니다.").arg(urls.size()));
        return {};
    }
    const QUrl& url = urls.front();
    if (!url.isLocalFile()) {
        showMessage(window,
                    QStringLiteral("이 컴퓨터의 파일이 아니어서 열 수 없습니다: %1").arg(url.toDisplayString()));
        return {};
    }
    const QString path = url.toLocalFile();
    // isDir is also false for a path that does not exist, so such a path is returned and opening
    // it has to deal with that.
    if (QFileInfo(path).isDir()) {
        showMessage(window,
                    QStringLiteral("%1 폴더입니다. 세이브 파일을 하나 놓으세요. 게임 폴더는 '게임 폴더 바꾸기…'로 "
                                   "바꿉니다.")
                        .arg(withParticle(QDir::toNativeSeparators(path), Particle::TopicEunNeun)));
        return {};
    }
    return path;
}

} // namespace karben
