#include "editor/FormLayer.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStringList>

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

void applyGeometry(QWidget* widget, const TwipsRect& rect)
{
    const int left = twipsToPixels(rect.left);
    const int top = twipsToPixels(rect.top);
    widget->setGeometry(left, top, twipsToPixels(rect.left + rect.width) - left,
                        twipsToPixels(rect.top + rect.height) - top);
}

template <class Control>
Control* startCopy(Control* original, int twipsDown)
{
    auto* copy = new Control(original->parentWidget());
    copy->hide();
    // In the same container an inherited font is already the same font. Set
    // on a list it would also build the list's popup at once, a fifth of the
    // cost of a row.
    if (original->testAttribute(Qt::WA_SetFont)) {
        copy->setFont(original->font());
    }
    if (copy->sizePolicy() != original->sizePolicy()) {
        copy->setSizePolicy(original->sizePolicy());
    }
    if (copy->focusPolicy() != original->focusPolicy()) {
        copy->setFocusPolicy(original->focusPolicy());
    }
    TwipsRect rect = twipsRect(original);
    rect.top += twipsDown;
    setTwipsRect(copy, rect);
    return copy;
}

} // namespace

int twipsToPixels(int twips)
{
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

void setTwipsRect(QWidget* widget, const TwipsRect& rect)
{
    QHash<const QWidget*, TwipsRect>& table = twipsTable();
    const auto found = table.find(widget);
    if (found == table.end()) {
        table.insert(widget, rect);
        QObject::connect(widget, &QObject::destroyed, [widget] { twipsTable().remove(widget); });
    } else {
        *found = rect;
    }
    applyGeometry(widget, rect);
}

TwipsRect twipsRect(const QWidget* widget)
{
    return twipsTable().value(widget);
}

void setTwipsTop(QWidget* widget, int top)
{
    TwipsRect rect = twipsRect(widget);
    rect.top = top;
    setTwipsRect(widget, rect);
}

void setTwipsHeight(QWidget* widget, int height)
{
    TwipsRect rect = twipsRect(widget);
    rect.height = height;
    setTwipsRect(widget, rect);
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

QLineEdit* copyControl(QLineEdit* original, int twipsDown)
{
    auto* copy = startCopy(original, twipsDown);
    // Setting even an empty text lays it out anew.
    if (const QString text = original->text(); !text.isEmpty()) {
        copy->setText(text);
    }
    copy->setReadOnly(original->isReadOnly());
    copy->setAlignment(original->alignment());
    return copy;
}

QComboBox* copyControl(QComboBox* original, int twipsDown)
{
    // A new list starts empty.
    auto* copy = startCopy(original, twipsDown);
    // Setting a size adjust policy builds the list's popup at once, a fifth
    // of the cost of a row; the lists are placed by their twips rectangles,
    // so their size hints are never asked for.
    if (copy->sizeAdjustPolicy() != original->sizeAdjustPolicy()) {
        copy->setSizeAdjustPolicy(original->sizeAdjustPolicy());
    }
    copy->setMinimumContentsLength(original->minimumContentsLength());
    copy->setMaxVisibleItems(original->maxVisibleItems());
    return copy;
}

QLabel* copyControl(QLabel* original, int twipsDown)
{
    auto* copy = startCopy(original, twipsDown);
    copy->setText(original->text());
    copy->setAlignment(original->alignment());
    return copy;
}

} // namespace karben::form
