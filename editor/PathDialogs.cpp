/*
 * Asks for a folder or a save file through Qt's static file dialogs, unless a sink is set to
 * answer instead.
 */
#include "editor/PathDialogs.h"

#include "editor/Messages.h"

#include <QFileDialog>

#include <utility>

namespace karben {

namespace {

PathDialogSink& currentSink()
{
    static PathDialogSink sink;
    return sink;
}

} // namespace

QString askForPath(QWidget* parent, PathDialog dialog, const QString& startFolder)
{
    // Counts the dialog as an open box, so mayRunCommand refuses other commands until it closes.
    const OpenBox open;
    if (const PathDialogSink& sink = currentSink()) {
        return sink(parent, dialog, startFolder);
    }
    if (dialog == PathDialog::GameFolder) {
        return QFileDialog::getExistingDirectory(
            parent, QStringLiteral("게임 폴더 고르기 (data\\item.itm이 있는 폴더)"), startFolder);
    }
    // Double semicolons separate the filters; the first, Save.*, is the one initially selected.
    return QFileDialog::getOpenFileName(parent, QStringLiteral("세이브 파일 열기"), startFolder,
                                        QStringLiteral("세이브 파일 (Save.*);;모든 파일 (*)"));
}

PathDialogSink setPathDialogSink(PathDialogSink sink)
{
    return std::exchange(currentSink(), std::move(sink));
}

} // namespace karben
