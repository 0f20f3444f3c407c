#include "editor/form/FormLayer.h"

#include <QFontDatabase>
#include <QHash>
#include <QLabel>
#include <QPalette>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace karben::form {

namespace {

// Each control's twips rectangle, by control; an entry leaves with its
// control. (A dynamic property looks its name up through all of the class's
// properties on every read and write, which showed with thousands of rows.)
QHash<const QWidget*, TwipsRect>& twipsTable()
{
    static QHash<const QWidget*, TwipsRect> table;
    return table;
}

// An edge of a widget: an int, as Qt places widgets.
int pixelEdge(long long twips)
{
    return static_cast<int>(twipsToPixels(twips));
}

// `shiftDown` pixels lower than the rectangle says.
void applyGeometry(QWidget* widget, const TwipsRect& rect, int shiftDown = 0)
{
    const int left = pixelEdge(rect.left);
    const int top = pixelEdge(rect.top);
    widget->setGeometry(left, top + shiftDown, pixelEdge(rect.left + rect.width) - left,
                        pixelEdge(rect.top + rect.height) - top);
}

void keepTwipsRect(QWidget* widget, const TwipsRect& rect)
{
    QHash<const QWidget*, TwipsRect>& table = twipsTable();
    const auto found = table.find(widget);
    if (found == table.end()) {
        table.insert(widget, rect);
        QObject::connect(widget, &QObject::destroyed, [widget] { twipsTable().remove(widget); });
    } else {
        *found = rect;
    }
}

} // namespace

long long twipsToPixels(long long twips)
{
    // Halves cannot occur: 15 is odd.
    return std::llround(static_cast<double>(twips) / kTwipsPerPixel);
}

void setTwipsRect(QWidget* widget, const TwipsRect& rect)
{
    keepTwipsRect(widget, rect);
    applyGeometry(widget, rect);
}

TwipsRect twipsRect(const QWidget* widget)
{
    return twipsTable().value(widget);
}

void setHolderTwipsRect(QWidget* holder, const TwipsRect& rect)
{
    keepTwipsRect(holder, rect);
    // Edges as setTwipsRect maps them, then cut to the container.
    const int container = holder->parentWidget()->height();
    const long long top = twipsToPixels(rect.top);
    const long long bottom = twipsToPixels(static_cast<long long>(rect.top) + rect.height);
    const int shownTop = static_cast<int>(std::clamp<long long>(top, 0, container));
    const int shownBottom = static_cast<int>(std::clamp<long long>(bottom, shownTop, container));
    const int left = pixelEdge(rect.left);
    holder->setGeometry(left, shownTop, pixelEdge(rect.left + rect.width) - left, shownBottom - shownTop);
}

void setTwipsRectInHolder(QWidget* child, const TwipsRect& rect)
{
    keepTwipsRect(child, rect);
    // Where the holder's whole rectangle starts, from the part shown.
    const QWidget* holder = child->parentWidget();
    applyGeometry(child, rect, pixelEdge(twipsRect(holder).top) - holder->y());
}

void autoSizeLabel(QLabel* label)
{
    const QSize fitted = label->sizeHint();
    TwipsRect rect = twipsRect(label);
    const int width = fitted.width() * kTwipsPerPixel;
    if (label->alignment() & Qt::AlignRight) {
        rect.left += rect.width - width;
    }
    rect.width = width;
    rect.height = fitted.height() * kTwipsPerPixel;
    setTwipsRect(label, rect);
}

QString elementName(const QString& arrayName, int index)
{
    return arrayName + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

void installFontSubstitutes()
{
    // Windows has 굴림 (also known as Gulim), or at least Malgun Gothic;
    // elsewhere, and under Wine, the first installed Korean family of this
    // list takes its place. Baekmuk Gulim has 굴림's metrics; with
    // NanumGothic Windows' renderer clips the edges of some captions.
    static const bool installed = [] {
#ifdef _WIN32
        const QStringList families = {
            QStringLiteral("Gulim"),       QStringLiteral("Malgun Gothic"),    QStringLiteral("Baekmuk Gulim"),
            QStringLiteral("NanumGothic"), QStringLiteral("Noto Sans CJK KR"), QStringLiteral("UnDotum")};
#else
        const QStringList families = {QStringLiteral("Gulim"),       QStringLiteral("Baekmuk Gulim"),
                                      QStringLiteral("NanumGothic"), QStringLiteral("Noto Sans CJK KR"),
                                      QStringLiteral("UnDotum"),     QStringLiteral("Malgun Gothic")};
#endif
        QFont::insertSubstitutions(QString::fromUtf8(kGulim), families);
        return true;
    }();
    (void)installed;
}

QFont gulimFont(qreal pointSize, bool bold)
{
    installFontSubstitutes();
    QFont font(QString::fromUtf8(kGulim));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

bool hasHangulFont()
{
    return !QFontDatabase::families(QFontDatabase::Korean).isEmpty();
}

void setBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace karben::form
