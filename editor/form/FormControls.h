#pragma once

// The labels and text boxes of the form, made as every part makes them.

#include "editor/form/FormLayer.h"

#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QWidget;

namespace karben::form {

// A caption that takes no focus, vertically centred.
[[nodiscard]] QLabel* makeLabel(QWidget* parent, const char* caption, const TwipsRect& rect, Qt::Alignment alignment);

// A box without a length limit: Qt's default of 32,767 cuts a longer paste
// silently.
[[nodiscard]] QLineEdit* makeTextBox(QWidget* parent, const QString& text, const TwipsRect& rect);

// Tab goes from each control to the next, in this order.
void chainTabOrder(const std::vector<QWidget*>& order);

} // namespace karben::form
