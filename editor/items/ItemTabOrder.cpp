/*
 * Finds Tab's next or previous stop by arithmetic alone: first along kParts within the row, then
 * over to the neighbouring row.
 */
#include "editor/items/ItemTabOrder.h"

#include <algorithm>

namespace karben {

std::optional<ItemRowFocus> ItemTabOrder::from(const ItemRowFocus& at, bool next) const
{
    const auto part = std::find(kParts.begin(), kParts.end(), at.part);
    if (part == kParts.end()) {
        return std::nullopt;
    }
    if (next) {
        if (part + 1 != kParts.end()) {
            return ItemRowFocus{at.row, *(part + 1)};
        }
        // With 3 rows, the Amount of row 1 leads to the List of row 2, and the Amount of row 2 to
        // nothing.
        return at.row + 1 < m_rows ? std::optional(ItemRowFocus{at.row + 1, kParts.front()}) : std::nullopt;
    }
    if (part != kParts.begin()) {
        return ItemRowFocus{at.row, *(part - 1)};
    }
    return at.row > 0 ? std::optional(ItemRowFocus{at.row - 1, kParts.back()}) : std::nullopt;
}

ItemRowFocus ItemTabOrder::entry(bool next) const
{
    // Needs at least one row: with none, going back would name row -1.
    return next ? ItemRowFocus{0, kParts.front()} : ItemRowFocus{m_rows - 1, kParts.back()};
}

} // namespace karben
