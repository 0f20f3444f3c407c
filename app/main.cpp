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

#ifdef _WIN32
// A windowed program has no console of its own: it answers in the one it was
// started from, if any. False when there is none (started from the Explorer).
bool hasConsole()
{
    static const bool attached = [] {
        if (GetStdHandle(STD_OUTPUT_HANDLE) != nullptr) {
            return true;
        }
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
            return false;
        }
        (void)std::freopen("CONOUT$", "w", stdout);
        (void)std::freopen("CONOUT$", "w", stderr);
        return true;
    }();
    return attached;
}
#endif

void print(std::FILE* stream, const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
#ifdef _WIN32
    if (!hasConsole()) {
        // Nobody would see the reason: a save dropped onto the program in the
        // Explorer that is refused says so in a box.
        if (stream == stderr) {
            const std::wstring shown = text.toStdWString();
            MessageBoxW(nullptr, shown.c_str(), L"카르벤 에디터", MB_OK | MB_ICONERROR);
        }
        return;
    }
#endif
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char* argv[])
{
    const karben::CommandLine commandLine =
        karben::ParseCommandLine(systemArguments(argc, argv), QStringLiteral(KARBEN_VERSION));
    print(stdout, commandLine.output);
    print(stderr, commandLine.error);
    if (!commandLine.run) {
        return commandLine.exitCode;
    }
    // The game's files are named relative to its folder.
    if (!commandLine.gameFolder.isEmpty() && !QDir::setCurrent(commandLine.gameFolder)) {
        print(stderr,
              QStringLiteral("karben_editor: 게임 폴더로 들어갈 수 없습니다: %1\n").arg(commandLine.gameFolder));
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
