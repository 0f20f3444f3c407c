#pragma once

// The item rows are a small pool of row controls over the model: each pool
// row shows one item row while that row is in view, and rows out of view have
// no controls. What the user changed is kept by row, apart from the controls.

#include "editor/items/ItemIdList.h"

#include <QString>

#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class QWidget;

namespace karben {

// From one item row to the next, in twips: the name box's height and the gap
// below it. The pitch follows the name box, not the taller list.
inline constexpr int kItemRowGap = 60;
[[nodiscard]] constexpr int itemRowPitch(int nameHeight)
{
    return nameHeight + kItemRowGap;
}

// The four controls of a row, left to right.
enum class ItemRowPart { List, Name, Caption, Amount };
inline constexpr int kItemRowParts = 4;

struct ItemRowControls {
    ItemIdList* list = nullptr;  // cboItem
    QLineEdit* name = nullptr;   // txtItemName
    QLabel* caption = nullptr;   // lblItem
    QLineEdit* amount = nullptr; // txtItemAmount
    int row = -1;                // the item row shown; -1 when hidden

    [[nodiscard]] QWidget* part(ItemRowPart which) const;
};

// A control of an item row, for focus.
struct ItemRowFocus {
    int row = 0;
    ItemRowPart part = ItemRowPart::List;
};

} // namespace karben
