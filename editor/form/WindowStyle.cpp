#include "editor/form/WindowStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>
#include <optional>

namespace karben {

namespace {

// The caption starts this far in from the frame's left edge, on the line,
// and keeps as far from its right edge.
constexpr int kCaptionIndent = 6;
// Room around the caption where the line is not drawn.
constexpr int kCaptionGap = 2;
constexpr int kContentsMargin = 2;
// A drop-down list's arrow is no wider than this, so that the narrow closed
// lists of the item rows have room for a three-digit id.
constexpr int kComboArrowWidth = 13;
// Palettes kept for sharing: the window has two (the panels' and the item
// rows'); a few more for a message box or a style change.
constexpr std::size_t kSharedPalettes = 8;

QRect captionRect(const QStyleOptionGroupBox& option)
{
    if (option.text.isEmpty()) {
        return {};
    }
    const int room = std::max(0, option.rect.width() - 2 * kCaptionIndent);
    const int width = std::min(option.fontMetrics.horizontalAdvance(option.text) + 2, room);
    return {option.rect.left() + kCaptionIndent, option.rect.top(), width, option.fontMetrics.height()};
}

// An icon of the base style, asked for when it is first needed; it then
// answers as that icon does.
class DeferredIcon : public QIconEngine {
public:
    DeferredIcon(const QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
        : m_style(style), m_which(which), m_widget(widget)
    {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // QIcon::actualSize would scale `size`, already in device pixels, by
        // the screen's ratio a second time; the pixmap of that size has it.
        return icon().isNull() ? QSize() : pixmap(size, mode, state).size();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // The engine's own pixmap of that size: QIcon scales the size before.
        return icon().pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QIconEngine* clone() const override { return new DeferredIcon(*this); }

private:
    const QIcon& icon()
    {
        if (!m_icon) {
            m_icon = m_style ? m_style->standardIcon(m_which, nullptr, m_widget) : QIcon();
        }
        return *m_icon;
    }

    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QPointer<const QWidget> m_widget;
    std::optional<QIcon> m_icon;
};

} // namespace

WindowStyle::WindowStyle() : WindowStyle(QApplication::style()->name())
{}

WindowStyle::WindowStyle(const QString& baseStyle) : QProxyStyle(QStyleFactory::create(baseStyle))
{}

void WindowStyle::install()
{
    if (qobject_cast<WindowStyle*>(QApplication::style()) == nullptr) {
        QApplication::setStyle(new WindowStyle);
    }
}

QString WindowStyle::shownCaption(const QStyleOptionGroupBox& option)
{
    return option.fontMetrics.elidedText(option.text, Qt::ElideRight, captionRect(option).width());
}

void WindowStyle::drawFrame(const QStyleOptionGroupBox& option, QPainter* painter) const
{
    // As a classic Windows frame: the line runs through the middle of the
    // caption, so it stays above the first control inside (the platform's
    // frame puts it below the caption, through whatever sits there).
    const QRect caption = captionRect(option);
    const int lineTop = option.rect.top() + option.fontMetrics.height() / 2;
    const QRect frame(option.rect.left(), lineTop, option.rect.width(), option.rect.bottom() - lineTop + 1);

    painter->save();
    if (!caption.isEmpty()) {
        QRegion outside(option.rect);
        outside -= QRegion(caption.adjusted(-kCaptionGap, 0, kCaptionGap, 0));
        painter->setClipRegion(outside);
    }
    qDrawShadeRect(painter, frame, option.palette, true, 1, 0);
    painter->restore();

    if (!caption.isEmpty()) {
        drawItemText(painter, caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic, option.palette,
                     option.state & State_Enabled, shownCaption(option), QPalette::WindowText);
    }
}

void WindowStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const
{
    if (control == CC_GroupBox) {
        if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
            drawFrame(*box, painter);
            return;
        }
    }
    if (control == CC_ComboBox) {
        if (const auto* list = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            const QPalette& shared = sharedPalette(list->palette);
            if (shared.cacheKey() != list->palette.cacheKey()) {
                QStyleOptionComboBox same(*list);
                same.palette = shared;
                same.palette.setCurrentColorGroup(list->palette.currentColorGroup());
                QProxyStyle::drawComplexControl(control, &same, painter, widget);
                return;
            }
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

const QPalette& WindowStyle::sharedPalette(const QPalette& palette) const
{
    for (const QPalette& known : m_palettes) {
        if (known.cacheKey() == palette.cacheKey() || known == palette) {
            return known;
        }
    }
    if (m_palettes.size() == kSharedPalettes) {
        m_palettes.erase(m_palettes.begin());
    }
    return m_palettes.emplace_back(palette);
}

QRect WindowStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                  const QWidget* widget) const
{
    if (control == CC_GroupBox) {
        if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
            const int lineTop = box->fontMetrics.height() / 2;
            switch (subControl) {
            case SC_GroupBoxLabel:
                return captionRect(*box);
            case SC_GroupBoxFrame:
                return option->rect.adjusted(0, lineTop, 0, 0);
            case SC_GroupBoxContents:
                return option->rect.adjusted(kContentsMargin, box->fontMetrics.height(), -kContentsMargin,
                                             -kContentsMargin);
            default:
                break;
            }
        }
    }
    if (control == CC_ComboBox && (subControl == SC_ComboBoxArrow || subControl == SC_ComboBoxEditField)) {
        return comboBoxRect(option, subControl, widget);
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QRect WindowStyle::comboBoxRect(const QStyleOptionComplex* option, SubControl subControl, const QWidget* widget) const
{
    // The base style's own rectangles, with the room the narrower arrow gives
    // up handed to the text. The base style paints the arrow and the text in
    // the rectangles it asks for here, so what is drawn matches them.
    const QRect arrow = QProxyStyle::subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
    const int freed = std::max(0, arrow.width() - kComboArrowWidth);
    // Left to right, then mirrored back for a right-to-left list.
    QRect logical = visualRect(option->direction, option->rect,
                               QProxyStyle::subControlRect(CC_ComboBox, option, subControl, widget));
    if (subControl == SC_ComboBoxArrow) {
        logical.setLeft(logical.left() + freed);
    } else {
        logical.setRight(logical.right() + freed);
    }
    return visualRect(option->direction, option->rect, logical);
}

QIcon WindowStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    if (option == nullptr &&
        (standardIcon == SP_ToolBarHorizontalExtensionButton || standardIcon == SP_ToolBarVerticalExtensionButton)) {
        return QIcon(new DeferredIcon(baseStyle(), standardIcon, widget));
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

int WindowStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const
{
    // A list that opens over itself ignores its number of visible entries and
    // grows as tall as the screen; a drop-down below it keeps to that number.
    if (hint == SH_ComboBox_Popup) {
        return 0;
    }
    // Message boxes have plain buttons, as on Windows.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
        return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace karben
