#pragma once

// The two dialogs that ask for a path: a save file to open, and the game
// folder. Like the message boxes they go through a hook, so that tests can
// answer them instead of blocking on a modal dialog.

#include <QString>

#include <functional>

class QWidget;

namespace karben {

enum class PathDialog {
    SaveFile,   // "다른 세이브 파일 열기…"
    GameFolder, // "게임 폴더 바꾸기…" and the start without an item table
};

// The picked path, or an empty string for Cancel. `startFolder` is where the
// dialog opens.
[[nodiscard]] QString askForPath(QWidget* parent, PathDialog dialog, const QString& startFolder);

using PathDialogSink = std::function<QString(QWidget* parent, PathDialog dialog, const QString& startFolder)>;
// Replaces the dialogs (tests); an empty sink restores them. Returns the old one.
PathDialogSink setPathDialogSink(PathDialogSink sink);

} // namespace karben
