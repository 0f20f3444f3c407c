// The real window on Windows (run under Wine on a virtual display by the
// Windows leg): a fixed thin frame without sizing border, minimize or
// maximize button, and neither a maximize nor a resize request changes it.

#include "editor/KarbenEditor.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

#include <windows.h>

namespace {

int failures = 0;

void check(bool holds, const char* what)
{
    std::printf("%s: %s\n", holds ? "ok" : "FAILED", what);
    failures += holds ? 0 : 1;
}

void settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 500) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

QSize sizeOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    karben::KarbenEditor editor;
    editor.show();
    settle();
    const auto window = reinterpret_cast<HWND>(editor.winId());
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    check((style & WS_THICKFRAME) == 0, "no sizing frame (WS_THICKFRAME)");
    check((style & WS_MAXIMIZEBOX) == 0, "no maximize button");
    check((style & WS_MINIMIZEBOX) == 0, "no minimize button");
    check((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU) != 0, "a title bar and the window menu");

    const QSize size = sizeOf(window);
    SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    settle();
    check(!IsZoomed(window) && sizeOf(window) == size, "the window menu's maximize changes nothing");
    ShowWindow(window, SW_MAXIMIZE);
    settle();
    check(!IsZoomed(window) && sizeOf(window) == size && !editor.isMaximized(),
          "a maximize request (Win+Up, a snap) is taken back");
    SetWindowPos(window, nullptr, 0, 0, size.width() + 200, size.height() + 150,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    settle();
    check(sizeOf(window) == size, "a resize request keeps the size");
    std::printf("%d of 7 checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
