#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace karben {

// Decimal digits, "-" for negatives, nothing else.
[[nodiscard]] std::string NumberToText(std::int64_t value);

// Reads a number the way the game's tools always did (blanks ignored, "D"
// exponents, &H/&O, halves to even). Empty when the value does not fit Int32.
[[nodiscard]] std::optional<std::int32_t> TextToNumber(std::string_view text);

// 1 -> "001".
[[nodiscard]] std::string SlotNumberText(int slot);

} // namespace karben
