/*
 * Turns the program's arguments into a CommandLine that says whether to run, and on which game
 * folder or save file. ParseCommandLine settles things in a fixed order: unreadable options, help,
 * version, then the paths, and the first that applies returns. Refusals all go through refuse,
 * which words the same reason twice, once for a terminal and once for a message box. Nothing is
 * printed or opened here; the caller acts on the result.
 */
#include "editor/CommandLine.h"

#include "editor/messages/MessageText.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace karben {

namespace {

constexpr char kProgram[] = "karben_editor";

// The options QGuiApplication and QApplication read themselves; those with a
// value take the next argument.
const QStringList& toolkitOptionsWithValue()
{
    // Undeclared, these would be refused as unknown options. Declared without a value, "-platform
    // offscreen" would leave "offscreen" behind as a path.
    static const QStringList options = {QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
                                        QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
                                        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
                                        QStringLiteral("qwindowtitle"),    QStringLiteral("style"),
                                        QStringLiteral("stylesheet"),      QStringLiteral("session"),
                                        QStringLiteral("display"),         QStringLiteral("geometry"),
                                        QStringLiteral("widgetcount")};
    return options;
}

QString helpText()
{
    // One arg() call fills both %1 markers, the Korean usage line and the English one.
    return QStringLiteral("사용법: %1 [GAME_DIR | SAVE_FILE]\n"
                          "카르벤 세이브 파일 에디터. GAME_DIR(기본값: 현재 폴더)에서 data\\item.itm과\n"
                          "Save.001부터 Save.006까지를 찾습니다. SAVE_FILE을 주면 그 세이브 파일을 바로 열고,\n"
                          "그 파일이 있는 폴더를 게임 폴더로 씁니다. 현재 폴더에 data\\item.itm이 없으면\n"
                          "지난번 게임 폴더를 쓰고, 그것도 없으면 게임 폴더를 묻습니다.\n"
                          "\n"
                          "Usage: %1 [GAME_DIR | SAVE_FILE]\n"
                          "Save file editor for Karben. Looks for data\\item.itm and Save.001 to Save.006\n"
                          "in GAME_DIR (default: the current folder). Given SAVE_FILE, opens that save at\n"
                          "once and uses its folder as the game folder. Where there is no data\\item.itm,\n"
                          "the game folder of the last start is used, or the program asks for one.\n"
                          "\n"
                          "  -h, --help     이 도움말 / this help\n"
                          "  -v, --version  버전 / the version\n")
        .arg(QString::fromUtf8(kProgram));
}

// `named`: the options or paths the reason is about. A box has no --help to
// point to, so it shows the usage itself, and a path on a line of its own is
// not broken at its first "\".
CommandLine refuse(const QString& reason, const QStringList& named)
{
    CommandLine result;
    result.run = false;
    result.exitCode = 2;
    // Gives "karben_editor: reason: first, second" and then the hint about --help. The arg()
    // belongs to the last literal alone, so a "%1" inside a path or an option name stays as it was
    // typed.
    result.error = QString::fromUtf8(kProgram) + QStringLiteral(": ") + reason + QStringLiteral(": ") +
        named.join(QStringLiteral(", ")) + QLatin1Char('\n') +
        QStringLiteral("'%1 --help'로 사용법을 볼 수 있습니다.\n").arg(QString::fromUtf8(kProgram));
    result.boxText =
        reason + QStringLiteral(":\n") + named.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + helpText();
    return result;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments, const QString& version)
{
    QCommandLineParser parser;
    // Qt's own options start with one dash ("-platform offscreen").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption showVersion(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(showVersion);
    for (const QString& name : toolkitOptionsWithValue()) {
        parser.addOption(QCommandLineOption(name, {}, QStringLiteral("value")));
    }
    // Takes no value, so an argument after it is still read as a path.
    parser.addOption(QCommandLineOption(QStringLiteral("reverse")));

    // parse() only reports a failure, where process() would show its own message and end the
    // program. The first argument is taken as the program's name and skipped.
    if (!parser.parse(arguments)) {
        QStringList unknown;
        for (const QString& name : parser.unknownOptionNames()) {
            // The parser hands back names without their dashes. One letter gets one dash and a
            // longer name two, so a typed "-foo" is shown as "--foo".
            unknown << shownText((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
        }
        if (!unknown.isEmpty()) {
            return refuse(QStringLiteral("알 수 없는 옵션입니다"), unknown);
        }
        // Reached when every option is known but one is misused, for example "-platform" as the
        // last argument with no value after it.
        return refuse(QStringLiteral("명령줄을 읽을 수 없습니다"), {parser.errorText()});
    }
    CommandLine result;
    // Tested before the version and the paths: with both options given help wins, and a wrong path
    // beside it is not complained about.
    if (parser.isSet(help)) {
        result.run = false;
        result.output = helpText();
        result.boxText = result.output;
        return result;
    }
    if (parser.isSet(showVersion)) {
        result.run = false;
        // Both values go in through one arg() call, so a "%" in the version text is not taken for
        // a marker.
        result.output = QStringLiteral("%1 %2\n").arg(QString::fromUtf8(kProgram), version);
        result.boxText = result.output;
        return result;
    }
    const QStringList paths = parser.positionalArguments();
    // Printed to a terminal, where a control character could do more than show.
    const auto shownPath = [](const QString& path) { return shownFileName(path.toStdString()); };
    // All the paths are listed, not just the surplus ones, since the program cannot tell which was
    // meant.
    if (paths.size() > 1) {
        QStringList shown;
        for (const QString& path : paths) {
            shown << shownPath(path);
        }
        return refuse(QStringLiteral("게임 폴더나 세이브 파일은 하나만 줄 수 있습니다"), shown);
    }
    if (paths.size() == 1) {
        const QFileInfo path(paths.front());
        // Folders are tested first because exists() is true for them too. The folder is passed on
        // as typed, so a relative one still depends on the current folder.
        if (path.isDir()) {
            result.gameFolder = paths.front();
        } else if (path.exists()) {
            // Anything else is read as a save; what cannot be one gets the
            // same message as a slot would.
            result.saveFile = path.absoluteFilePath();
            // absolutePath() leaves out the file name: "Save.003" given in C:\karben yields the
            // folder C:/karben and the save C:/karben/Save.003. Both are absolute, so a later
            // change of the current folder does not affect them.
            result.gameFolder = path.absolutePath();
        } else {
            // A path that leads to nothing is refused here, before the program starts, instead of
            // being treated as a new save.
            return refuse(QStringLiteral("게임 폴더나 세이브 파일이 없습니다"), {shownPath(paths.front())});
        }
    }
    return result;
}

} // namespace karben
