#pragma once

// Where the four bytes of an editable field start in the file that holds
// `game`'s layout: the field's Int32, little-endian, is there.

#include "savedata/SaveGame.h"

#include <cstddef>
#include <cstdint>

namespace karben {

[[nodiscard]] std::uint64_t MoneyOffset();
// `amount`: the row's amount, else its id.
[[nodiscard]] std::uint64_t ItemFieldOffset(std::size_t row, bool amount);
// `character` and `value` within `game`'s counts.
[[nodiscard]] std::uint64_t CharacterValueOffset(const SaveGame& game, std::size_t character, std::size_t value);

} // namespace karben
