#pragma once

// karben_editor [GAME_DIR | SAVE_FILE]: the game folder to start in (the
// current one by default) or a save to open, whose folder is then the game
// folder; --help and --version. Read before the window system starts, so
// that both answer on a terminal without a display.

#include <QString>
#include <QStringList>

namespace karben {

struct CommandLine {
    bool run = true;  // false: print and end with exitCode
    int exitCode = 0; // 0 for --help and --version, 2 for a wrong command line
    QString output;   // for standard output
    QString error;    // for standard error
    // Started without a console (from the Explorer), what a message box says
    // instead: the help or the version, or the reason a command line is
    // refused, what it names on lines of their own, and the usage.
    QString boxText;
    QString gameFolder; // empty: the current folder
    QString saveFile;   // a save to open at once (absolute), in gameFolder
};

// `arguments` as the system gave them, the program's own name first. Qt's own
// options (-platform, -style, ...) are let through for the toolkit.
[[nodiscard]] CommandLine ParseCommandLine(const QStringList& arguments, const QString& version);

} // namespace karben
