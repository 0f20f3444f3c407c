// grab_display OUT.png [SECONDS [WINDOW]]: waits until something is drawn on
// the X display (a fresh virtual display is one flat colour), then writes a
// picture of the whole screen, or of the X window of id WINDOW. script/run
// and the Windows leg's real-window check use it on a virtual display.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace {

bool isFlat(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            if (image.pixel(x, y) != first) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::cerr << "usage: grab_display OUT.png [SECONDS [WINDOW]]\n";
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    // 0 is the whole screen.
    const WId window = argc > 3 ? static_cast<WId>(std::strtoull(argv[3], nullptr, 0)) : 0;
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        std::cerr << "grab_display: no screen\n";
        return 1;
    }
    for (int tries = 0; tries < seconds * 4; ++tries) {
        if (!isFlat(screen->grabWindow(window).toImage())) {
            // Let the window finish its first paint.
            QThread::msleep(700);
            if (!screen->grabWindow(window).save(out)) {
                std::cerr << "grab_display: cannot write " << argv[1] << '\n';
                return 1;
            }
            return 0;
        }
        QThread::msleep(250);
    }
    std::cerr << "grab_display: nothing appeared on the display within " << seconds << " s\n";
    return 1;
}
