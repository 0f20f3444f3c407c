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

class QComboBox;
class QLabel;
class QLineEdit;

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
// neighbouring controls never gain or lose a pixel between them.
[[nodiscard]] int twipsToPixels(int twips);

// The twips rectangle a control was given; the pixel geometry follows from it.
void setTwipsRect(QWidget* widget, const TwipsRect& rect);
[[nodiscard]] TwipsRect twipsRect(const QWidget* widget);
void setTwipsTop(QWidget* widget, int top);
void setTwipsHeight(QWidget* widget, int height);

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

// Copies left, size, font and caption (or text) of element 0, `twipsDown`
// twips lower; the copy starts hidden in the same container.
[[nodiscard]] QLineEdit* copyControl(QLineEdit* original, int twipsDown = 0);
[[nodiscard]] QComboBox* copyControl(QComboBox* original, int twipsDown = 0);
[[nodiscard]] QLabel* copyControl(QLabel* original, int twipsDown = 0);

// Control array: elements by index, gaps allowed. Element 0 is the template
// that run-time elements copy.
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

    // A run-time element: a hidden copy of element 0, `twipsDown` twips
    // lower. Null when the index is taken or there is no element 0.
    [[nodiscard]] Control* load(int index, int twipsDown = 0)
    {
        Control* const original = at(0);
        if (original == nullptr || contains(index)) {
            return nullptr;
        }
        return add(index, copyControl(original, twipsDown));
    }

    // Removes a run-time element; element 0 and missing indices refuse.
    [[nodiscard]] bool unload(int index)
    {
        const auto found = m_elements.find(index);
        if (index == 0 || found == m_elements.end()) {
            return false;
        }
        delete found->second;
        m_elements.erase(found);
        return true;
    }

private:
    QString m_name;
    std::map<int, Control*> m_elements;
};

} // namespace karben::form
