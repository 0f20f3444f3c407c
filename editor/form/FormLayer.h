#pragma once

// A thin layer over Qt Widgets for a form laid out in twips: each control keeps
// its rectangle in twips, and control arrays are addressed by index with gaps.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

#include <map>
#include <utility>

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

// Control array: elements by index, gaps allowed.
template <class Control>
class ControlArray {
public:
    explicit ControlArray(QString name) : m_name(std::move(name)) {}

    [[nodiscard]] const QString& name() const { return m_name; }

    // The element, or nullptr where the index has none.
    [[nodiscard]] Control* at(int index) const
    {
        const auto found = m_elements.find(index);
        return found == m_elements.end() ? nullptr : found->second;
    }
    [[nodiscard]] bool contains(int index) const { return m_elements.contains(index); }
    [[nodiscard]] int size() const { return static_cast<int>(m_elements.size()); }

    // Takes a control made at design time.
    Control* add(int index, Control* control)
    {
        control->setObjectName(elementName(m_name, index));
        m_elements[index] = control;
        return control;
    }

private:
    QString m_name;
    std::map<int, Control*> m_elements;
};

} // namespace karben::form
