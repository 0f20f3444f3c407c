#pragma once

// Saves for the command-line tests, and where each editable field sits,
// worked out from the file format here rather than from the library.

#include "support/SaveBytes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace karben::test {

struct FieldPlace {
    std::string pointer;
    std::size_t offset = 0; // of its little-endian Int32
};

// Every editable field of a save of this shape.
[[nodiscard]] std::vector<FieldPlace> EditableFields(const SaveShape& shape);

// Two items, two characters (one with two extra entries), eight bytes after
// the layout; item ids 5 and 200 (200 is outside the table, as read).
[[nodiscard]] SaveShape SmallShape();
[[nodiscard]] Bytes SmallSave();

} // namespace karben::test
