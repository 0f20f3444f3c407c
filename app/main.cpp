#include "console/Console.h"
#include "editor/CommandLine.h"
#include "editor/KarbenEditor.h"
#include "editor/messages/Translation.h"
#include "icons/WindowIcon.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif

namespace {

// The arguments as the system gave them, before Qt reads them: --help and
// --version must answer without a window system.
QStringList systemArguments(int argc, char* argv[])
{
    QStringList arguments;
#ifdef _WIN32
    // argv is in the ANSI code page; the wide command line holds any name.
    (void)argc;
    (void)argv;
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int k = 0; k < count; ++k) {
            arguments << QString::fromWCharArray(wide[k]);
        }
        LocalFree(wide);
    }
#else
    for (int k = 0; k < argc; ++k) {
        arguments << QString::fromLocal8Bit(argv[k]);
    }
#endif
    return arguments;
}

// Said before the window, to the console the program was started from. Started
// from the Explorer there is none, and nobody would see it: `boxText` then
// goes into a message box, sharp and in the system's style by the manifest.
void tell(karben::console::Stream stream, const QString& text, const QString& boxText)
{
    if (text.isEmpty()) {
        return;
    }
#ifdef _WIN32
    if (!karben::console::AttachParentConsole(stream)) {
        const std::wstring shown = (boxText.isEmpty() ? text : boxText).toStdWString();
        const UINT icon = stream == karben::console::Stream::Error ? MB_ICONERROR : MB_ICONINFORMATION;
        MessageBoxW(nullptr, shown.c_str(), L"카르벤 에디터", MB_OK | icon);
        return;
    }
    (void)karben::console::WriteText(stream, text.toStdString());
#else
    (void)boxText;
    std::FILE* file = stream == karben::console::Stream::Output ? stdout : stderr;
    std::fputs(text.toLocal8Bit().constData(), file);
    std::fflush(file);
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    const karben::CommandLine commandLine =
        karben::ParseCommandLine(systemArguments(argc, argv), QStringLiteral(KARBEN_VERSION));
    using karben::console::Stream;
    tell(Stream::Output, commandLine.output, commandLine.boxText);
    tell(Stream::Error, commandLine.error, commandLine.boxText);
    if (!commandLine.run) {
        return commandLine.exitCode;
    }
    // The game's files are named relative to its folder.
    if (!commandLine.gameFolder.isEmpty() && !QDir::setCurrent(commandLine.gameFolder)) {
        tell(Stream::Error,
             QStringLiteral("karben_editor: 게임 폴더로 들어갈 수 없습니다: %1\n").arg(commandLine.gameFolder),
             QStringLiteral("게임 폴더로 들어갈 수 없습니다:\n%1")
                 .arg(QDir::toNativeSeparators(commandLine.gameFolder)));
        return 2;
    }

    QApplication app(argc, argv);
    // Also the window's X11 class, which the desktop entry's StartupWMClass names.
    QApplication::setApplicationName(QStringLiteral("karben-editor"));
    QApplication::setApplicationVersion(QStringLiteral(KARBEN_VERSION));
    // The desktop matches the window to its menu entry and icon by this.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.karben.SaveEditor"));
    karben::installQtTranslation(app);

    QApplication::setWindowIcon(karben::icons::windowIcon());

    // The window is the start object: its Load event decides whether it is
    // ever shown. It is never taken down: by the time the event loop ends
    // every save is on disk, and the system takes back the window's memory
    // at once at exit, where freeing its controls one by one cost as much as
    // making a tenth of them.
    static auto* const editor = new karben::KarbenEditor;
    if (!editor->start(commandLine)) {
        return 1;
    }
    return QApplication::exec();
}
