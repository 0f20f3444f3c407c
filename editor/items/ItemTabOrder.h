#pragma once

// The item rows' Tab order, apart from the controls: list, name and
// quantity, row after row, in the order of the rows, not of the pool.

#include "editor/items/ItemRowPool.h"

#include <array>
#include <optional>

namespace karben {

class ItemTabOrder {
public:
    // The parts Tab visits; the caption takes no focus.
    static constexpr std::array<ItemRowPart, 3> kParts = {ItemRowPart::List, ItemRowPart::Name, ItemRowPart::Amount};

    explicit ItemTabOrder(int rows) : m_rows(rows) {}

    // The control after `at` (before it, unless `next`); none past either
    // end of the rows, nor from a part Tab does not visit.
    [[nodiscard]] std::optional<ItemRowFocus> from(const ItemRowFocus& at, bool next) const;
    // Where Tab enters the rows: the first control going on, the last going
    // back.
    [[nodiscard]] ItemRowFocus entry(bool next) const;

private:
    int m_rows;
};

} // namespace karben
