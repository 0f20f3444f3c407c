#pragma once

// The application style: the platform's own, with the few changes this
// window's small, absolutely placed controls need on every platform.

#include <QPalette>
#include <QProxyStyle>
#include <QStyleOption>

#include <vector>

namespace karben {

class WindowStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Wraps a new instance of the style the application has now, or of the
    // style of that name (QStyleFactory's keys).
    WindowStyle();
    explicit WindowStyle(const QString& baseStyle);

    // Installs it as the application's style unless it already is.
    static void install();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    [[nodiscard]] QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                       const QWidget* widget = nullptr) const override;
    // The menu bar's and tool bars' extension arrows are read from their
    // image files only when first drawn: every menu bar asks for one when it
    // is made, and reading it starts Qt's image plugins.
    [[nodiscard]] QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                                     const QWidget* widget = nullptr) const override;
    [[nodiscard]] int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                                QStyleHintReturn* returnData = nullptr) const override;

    // The caption as a frame shows it: cut with "…" where it is wider than
    // the frame.
    [[nodiscard]] static QString shownCaption(const QStyleOptionGroupBox& option);

private:
    void drawFrame(const QStyleOptionGroupBox& option, QPainter* painter) const;
    // A drop-down list's arrow and text: a narrow arrow, and the text the room.
    [[nodiscard]] QRect comboBoxRect(const QStyleOptionComplex* option, SubControl subControl,
                                     const QWidget* widget) const;
    // One palette for every equal one: the base style keys its drawing cache
    // by the palette's cache key, and each child of a control with a palette
    // of its own gets a copy with a key of its own.
    [[nodiscard]] const QPalette& sharedPalette(const QPalette& palette) const;

    mutable std::vector<QPalette> m_palettes;
};

} // namespace karben
