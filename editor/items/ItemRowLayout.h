#pragma once

// Where the item rows stand and which pool row shows which item row, apart
// from the controls: row 0's places give every row's, k pitches lower, and
// item row k goes to pool row k % size while it is in view.

#include "editor/form/FormLayer.h"
#include "editor/items/ItemRowPool.h"

#include <array>
#include <cstddef>
#include <vector>

namespace karben {

class ItemRowLayout {
public:
    // Where each control of item row 0 stands.
    void setRow0(const std::array<form::TwipsRect, kItemRowParts>& places) { m_places = places; }
    [[nodiscard]] form::TwipsRect place(int row, ItemRowPart part) const;
    [[nodiscard]] int pitch() const;

    // As many pool rows as rows can show at once in a viewport
    // `viewportTwips` high: its height in rows, rounded up, plus one for a
    // row cut at either edge.
    [[nodiscard]] std::size_t poolSize(int viewportTwips) const;

    // The item row each of `poolSize` pool rows shows (-1: none) while the
    // rows' holder stands at `holderTop` twips in a viewport `viewportPixels`
    // high, over `rows` rows. Rows that stay in view keep their pool rows.
    [[nodiscard]] std::vector<int> rowsOfPool(int holderTop, int viewportPixels, int rows, std::size_t poolSize) const;

private:
    std::array<form::TwipsRect, kItemRowParts> m_places{};
};

} // namespace karben
