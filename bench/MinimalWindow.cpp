// The toolkit's floor for start-up and memory: a Qt Widgets program that
// shows one empty window of the size given as WIDTHxHEIGHT and ends at its
// first idle moment (QuitAtIdle.cpp), as the bench-only editor programs do.
// With "text" as the second argument the window also shows one line of
// Korean text in the editor's two faces (regular 9 pt, bold 20.25 pt): the
// cost of starting the font system, which an empty window never pays.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

QFont koreanFont(qreal points, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Gulim"), QStringLiteral("Baekmuk Gulim"), QStringLiteral("NanumGothic"),
                      QStringLiteral("Noto Sans CJK KR"), QStringLiteral("UnDotum"), QStringLiteral("Malgun Gothic")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

int main(int argc, char* argv[])
{
    int width = 0;
    int height = 0;
    if (argc < 2 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
        std::fputs("usage: karben_bench_minimal WIDTHxHEIGHT [text]\n", stderr);
        return 2;
    }
    const bool withText = argc > 2 && std::strcmp(argv[2], "text") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(width, height);
    if (withText) {
        auto* plain = new QLabel(QStringLiteral("파일 열기"), &window);
        plain->setFont(koreanFont(9, false));
        plain->move(8, 4);
        auto* bold = new QLabel(QStringLiteral("저장"), &window);
        bold->setFont(koreanFont(20.25, true));
        bold->move(8, 40);
    }
    window.show();
    return QApplication::exec();
}
