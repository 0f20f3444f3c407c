// Linked into the bench-only programs: ends the program once its first window
// is shown and the event loop has run dry, so that a whole start-up can be
// timed from outside. The program's own main() runs unchanged; this only adds
// timers from the application's constructor. With KARBEN_BENCH_OPEN_SLOT=N
// in the environment the editor's menu entry for slot N is used first, and
// the program ends at the next idle moment after the load. With
// KARBEN_BENCH_OPEN_TWICE_FILE as well, it opens the slot twice, each time
// until the posted layout and paints have run, and writes the seconds of
// the first open and of the second to that file.

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef KARBEN_BENCH_EDITOR
#include "editor/KarbenEditor.h"
#include "editor/Messages.h"
#endif

namespace {

// Far above any start-up; a program stuck in a dialog must not hang the run.
constexpr int kGiveUpMs = 30000;

QWidget* exposedWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const QWindow* handle = widget->windowHandle();
        if (widget->isVisible() && handle != nullptr && handle->isExposed()) {
            return widget;
        }
    }
    return nullptr;
}

// The peak resident memory of this program (VmHWM), written to the file
// named by KARBEN_BENCH_PEAK_FILE. The parent cannot take it from wait4():
// a child started with vfork semantics inherits the parent's peak at exec.
void reportPeakMemory()
{
    const char* target = std::getenv("KARBEN_BENCH_PEAK_FILE");
    if (target == nullptr) {
        return;
    }
    long peakKib = -1;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::strncmp(line, "VmHWM:", 6) == 0) {
                peakKib = std::strtol(line + 6, nullptr, 10);
            }
        }
        std::fclose(status);
    }
    if (std::FILE* out = std::fopen(target, "w")) {
        std::fprintf(out, "%ld\n", peakKib);
        std::fclose(out);
    }
}

// Two empty turns of the event loop: the first lets the posted paints and
// layout requests run, the second finds nothing left to do.
void quitAfterIdleTurns(int turns)
{
    if (turns == 0) {
        reportPeakMemory();
        QCoreApplication::quit();
        return;
    }
    QTimer::singleShot(0, qApp, [turns] { quitAfterIdleTurns(turns - 1); });
}

#ifdef KARBEN_BENCH_EDITOR
// The menu entry, then what the event loop would run next, as the window
// benchmarks time a load.
double timedOpen(QAction* entry)
{
    const auto start = std::chrono::steady_clock::now();
    entry->trigger();
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void openSlot(karben::KarbenEditor& editor, int slot)
{
    QAction* const entry = editor.findChild<QAction*>(QStringLiteral("mnuOpenFile(%1)").arg(slot - 1));
    const QByteArray timesFile = qgetenv("KARBEN_BENCH_OPEN_TWICE_FILE");
    if (timesFile.isEmpty()) {
        entry->trigger();
        return;
    }
    const double first = timedOpen(entry);
    const double second = timedOpen(entry);
    if (std::FILE* out = std::fopen(timesFile.constData(), "w")) {
        std::fprintf(out, "%.9f %.9f\n", first, second);
        std::fclose(out);
    }
}
#endif

void waitForWindow()
{
    QWidget* const shown = exposedWindow();
    if (shown == nullptr) {
        QTimer::singleShot(0, qApp, waitForWindow);
        return;
    }
#ifdef KARBEN_BENCH_EDITOR
    if (const int slot = qEnvironmentVariableIntValue("KARBEN_BENCH_OPEN_SLOT"); slot > 0) {
        auto* editor = qobject_cast<karben::KarbenEditor*>(shown);
        if (editor == nullptr) {
            std::fputs("bench: the shown window is not the editor\n", stderr);
            std::exit(3);
        }
        openSlot(*editor, slot);
    }
#endif
    quitAfterIdleTurns(2);
}

void startWatching()
{
#ifdef KARBEN_BENCH_EDITOR
    // A message box would wait for a click forever.
    (void)karben::setMessageSink([](QWidget*, const QString& text, const QString&) {
        std::fprintf(stderr, "bench: unexpected message: %s\n", text.toUtf8().constData());
        std::exit(3);
    });
#endif
    QTimer::singleShot(0, qApp, waitForWindow);
    QTimer::singleShot(kGiveUpMs, qApp, [] {
        std::fputs("bench: no idle window in time\n", stderr);
        std::exit(4);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startWatching)
