#include "editor/CommandLine.h"

#include "editor/MessageText.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace karben {

namespace {

constexpr char kProgram[] = "karben_editor";

// The options QGuiApplication and QApplication read themselves; those with a
// value take the next argument.
const QStringList& toolkitOptionsWithValue()
{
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
    return QStringLiteral("사용법: %1 [GAME_DIR]\n"
                          "카르벤 세이브 파일 에디터. GAME_DIR(기본값: 현재 폴더)에서 data\\item.itm과\n"
                          "Save.001부터 Save.006까지를 찾습니다.\n"
                          "\n"
                          "Usage: %1 [GAME_DIR]\n"
                          "Save file editor for Karben. Looks for data\\item.itm and Save.001 to Save.006\n"
                          "in GAME_DIR (default: the current folder).\n"
                          "\n"
                          "  -h, --help     이 도움말 / this help\n"
                          "  -v, --version  버전 / the version\n")
        .arg(QString::fromUtf8(kProgram));
}

CommandLine refuse(const QString& text)
{
    CommandLine result;
    result.run = false;
    result.exitCode = 2;
    result.error = QString::fromUtf8(kProgram) + QStringLiteral(": ") + text + QLatin1Char('\n') +
        QStringLiteral("'%1 --help'로 사용법을 볼 수 있습니다.\n").arg(QString::fromUtf8(kProgram));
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
    parser.addOption(QCommandLineOption(QStringLiteral("reverse")));

    if (!parser.parse(arguments)) {
        QStringList unknown;
        for (const QString& name : parser.unknownOptionNames()) {
            unknown << shownText((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
        }
        if (!unknown.isEmpty()) {
            return refuse(QStringLiteral("알 수 없는 옵션입니다: %1").arg(unknown.join(QStringLiteral(", "))));
        }
        return refuse(QStringLiteral("명령줄을 읽을 수 없습니다 (%1)").arg(parser.errorText()));
    }
    CommandLine result;
    if (parser.isSet(help)) {
        result.run = false;
        result.output = helpText();
        return result;
    }
    if (parser.isSet(showVersion)) {
        result.run = false;
        result.output = QStringLiteral("%1 %2\n").arg(QString::fromUtf8(kProgram), version);
        return result;
    }
    const QStringList folders = parser.positionalArguments();
    // Printed to a terminal, where a control character could do more than show.
    const auto shownFolder = [](const QString& folder) { return shownFileName(folder.toStdString()); };
    if (folders.size() > 1) {
        QStringList shown;
        for (const QString& folder : folders) {
            shown << shownFolder(folder);
        }
        return refuse(QStringLiteral("게임 폴더는 하나만 줄 수 있습니다: %1").arg(shown.join(QStringLiteral(", "))));
    }
    if (folders.size() == 1) {
        const QFileInfo folder(folders.front());
        if (!folder.isDir()) {
            return refuse(QStringLiteral("게임 폴더가 없습니다: %1").arg(shownFolder(folders.front())));
        }
        result.gameFolder = folders.front();
    }
    return result;
}

} // namespace karben
