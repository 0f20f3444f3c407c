#include "editor/FormLayer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QVariant>

#include <cmath>

namespace karben::form {

namespace {

constexpr char kTwipsProperty[] = "twipsRect";

MessageSink& currentSink()
{
    static MessageSink sink;
    return sink;
}

void applyGeometry(QWidget* widget, const TwipsRect& rect)
{
    const int left = twipsToPixels(rect.left);
    const int top = twipsToPixels(rect.top);
    widget->setGeometry(left, top, twipsToPixels(rect.left + rect.width) - left,
                        twipsToPixels(rect.top + rect.height) - top);
}

template <class Control>
Control* startCopy(Control* original)
{
    auto* copy = new Control(original->parentWidget());
    copy->hide();
    copy->setFont(original->font());
    copy->setSizePolicy(original->sizePolicy());
    copy->setFocusPolicy(original->focusPolicy());
    setTwipsRect(copy, twipsRect(original));
    return copy;
}

} // namespace

int twipsToPixels(int twips)
{
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

void setTwipsRect(QWidget* widget, const TwipsRect& rect)
{
    widget->setProperty(kTwipsProperty, QRect(rect.left, rect.top, rect.width, rect.height));
    applyGeometry(widget, rect);
}

TwipsRect twipsRect(const QWidget* widget)
{
    const QRect stored = widget->property(kTwipsProperty).toRect();
    return {stored.x(), stored.y(), stored.width(), stored.height()};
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
    return QStringLiteral("%1(%2)").arg(arrayName).arg(index);
}

void installFontSubstitutes()
{
    // Windows has 굴림 (also known as Gulim); elsewhere the first installed
    // Korean family of this list takes its place.
    static const bool installed = [] {
        QFont::insertSubstitutions(QString::fromUtf8(kGulim),
                                   {QStringLiteral("Gulim"), QStringLiteral("Baekmuk Gulim"),
                                    QStringLiteral("NanumGothic"), QStringLiteral("Noto Sans CJK KR"),
                                    QStringLiteral("UnDotum"), QStringLiteral("Malgun Gothic")});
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

void setBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QLineEdit* copyControl(QLineEdit* original)
{
    auto* copy = startCopy(original);
    copy->setText(original->text());
    copy->setReadOnly(original->isReadOnly());
    copy->setAlignment(original->alignment());
    return copy;
}

QComboBox* copyControl(QComboBox* original)
{
    // A new list starts empty.
    auto* copy = startCopy(original);
    copy->setSizeAdjustPolicy(original->sizeAdjustPolicy());
    copy->setMinimumContentsLength(original->minimumContentsLength());
    copy->setMaxVisibleItems(original->maxVisibleItems());
    return copy;
}

QLabel* copyControl(QLabel* original)
{
    auto* copy = startCopy(original);
    copy->setText(original->text());
    copy->setAlignment(original->alignment());
    return copy;
}

void showMessage(QWidget* parent, const QString& text, const QString& title)
{
    const QString shownTitle = title.isEmpty() ? QString::fromUtf8(kProgramTitle) : title;
    if (const MessageSink& sink = currentSink()) {
        sink(parent, text, shownTitle);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, shownTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

MessageSink setMessageSink(MessageSink sink)
{
    return std::exchange(currentSink(), std::move(sink));
}

} // namespace karben::form
