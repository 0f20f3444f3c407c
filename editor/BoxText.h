#pragma once

// Numbers between the model and the text of a box: shown with NumberToText,
// taken back with TextToNumber, and a refusal worded for the user.

#include <QString>

class QLineEdit;

#include <cstdint>
#include <optional>

namespace karben {

[[nodiscard]] QString numberText(std::int64_t value);

// Text the program puts in a box, shown from its start even where it is
// wider than the box.
void setBoxText(QLineEdit* box, const QString& text);

// Empty when TextToNumber refuses the text.
[[nodiscard]] std::optional<std::int32_t> boxNumber(const QString& text);

// `box` names the box the way the user sees it, e.g. 캐릭터 2 "최대 HP".
[[nodiscard]] QString refusedNumberMessage(const QString& box, const QString& text);

} // namespace karben
