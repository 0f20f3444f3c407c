/*
 * Builds labels and text boxes as children of the given parent, already placed by their twips
 * rectangles, and links finished controls into a Tab chain.
 */
#include "editor/form/FormControls.h"

#include <QLabel>
#include <QLineEdit>

#include <limits>

namespace karben::form {

QLabel* makeLabel(QWidget* parent, const char* caption, const TwipsRect& rect, Qt::Alignment alignment)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setFocusPolicy(Qt::NoFocus);
    // Also records the rectangle, which autoSizeLabel reads back to keep the label's left or right
    // edge.
    setTwipsRect(label, rect);
    return label;
}

QLineEdit* makeTextBox(QWidget* parent, const QString& text, const TwipsRect& rect)
{
    auto* box = new QLineEdit(text, parent);
    setTwipsRect(box, rect);
    box->setMaxLength(std::numeric_limits<int>::max());
    return box;
}

void chainTabOrder(const std::vector<QWidget*>& order)
{
    // Pairs run front to back, as Qt needs for a chain: three controls link 0 to 1, then 1 to 2;
    // an empty or single-entry list links nothing.
    for (std::size_t k = 1; k < order.size(); ++k) {
        QWidget::setTabOrder(order[k - 1], order[k]);
    }
}

} // namespace karben::form
