#pragma once

// A file dragged onto the window is a save to open, wherever it is dropped:
// the window and every child that takes drops hand file drops to the
// handler, and a file's URL never becomes a box's text. Text drops stay
// ordinary text drops, and nothing is taken while a question is open.

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace karben {

// The one local file that is not a folder among `urls`, the save to open;
// empty, and said why over `window`, otherwise.
[[nodiscard]] QString droppedSave(QWidget* window, const QList<QUrl>& urls);

class SaveDropFilter : public QObject {
public:
    using Handler = std::function<void(const QList<QUrl>& urls)>;

    // Watches `window` and each of its children that accepts drops now; the
    // handler runs after the drop has finished, from the event loop.
    SaveDropFilter(QWidget* window, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler m_handler;
};

} // namespace karben
