#pragma once

// A thin layer over Qt Widgets for a form laid out in twips: each control keeps
// its rectangle in twips, and the elements of a control array are named by
// their index (gaps allowed), as each part makes them.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;

namespace karben::form {

// 1440 twips to the inch at 96 device-independent pixels per inch.
inline constexpr int kTwipsPerPixel = 15;

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

// Nearest pixel, halves away from zero; edges are mapped, not sizes, so
// neighbouring controls never gain or lose a pixel between them. Wide, for
// the rows far down a long list.
[[nodiscard]] long long twipsToPixels(long long twips);

// The twips rectangle a control was given; the pixel geometry follows from it.
void setTwipsRect(QWidget* widget, const TwipsRect& rect);
[[nodiscard]] TwipsRect twipsRect(const QWidget* widget);

// A holder of rows may be far taller than a widget can be: it keeps its twips
// rectangle, but its widget is only the part of it inside its container.
// Its children are placed with setTwipsRectInHolder, relative to the whole
// rectangle, and must be placed again whenever the holder changes.
void setHolderTwipsRect(QWidget* holder, const TwipsRect& rect);
void setTwipsRectInHolder(QWidget* child, const TwipsRect& rect);

// Labels that size themselves to their caption; a right-aligned one keeps its
// right edge, any other its left edge.
void autoSizeLabel(QLabel* label);

// "txtVal1(13)"
[[nodiscard]] QString elementName(const QString& arrayName, int index);

// The Korean system font the window is designed for, with installed Korean
// families in its place where it is missing, so Hangul never shows as boxes.
inline constexpr char kGulim[] = "굴림";
void installFontSubstitutes();
[[nodiscard]] QFont gulimFont(qreal pointSize, bool bold);
// False when no installed font has Hangul: every text then shows as boxes.
[[nodiscard]] bool hasHangulFont();

// A filled background that every style draws.
void setBackground(QWidget* widget, const QColor& colour);

} // namespace karben::form
