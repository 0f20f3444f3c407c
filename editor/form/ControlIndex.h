#pragma once

// The indices of the window's control arrays, in one place.

#include "savedata/SaveLayout.h"

namespace karben::controls {

inline constexpr int kPanelCount = 5; // Frame1(0) to Frame1(4)
inline constexpr int kSlotCount = 6;  // mnuOpenFile(0) to mnuOpenFile(5), Save.001 to Save.006
// Values 10 to 12 of a character are carried, never shown.
inline constexpr int kValuesPerPanel = 10;
// txtVal1 leaves room for every value slot of a character, shown or not, so
// indices 10 to 12 of each panel have no box.
inline constexpr int kValueSlotsPerPanel = static_cast<int>(layout::kValueCount);
static_assert(kValueSlotsPerPanel == 13);

// Box j of panel i.
[[nodiscard]] constexpr int txtVal1(int panel, int value)
{
    return kValueSlotsPerPanel * panel + value;
}

// The caption beside box j of panel i; the captions have no gaps.
[[nodiscard]] constexpr int label1(int panel, int value)
{
    return kValuesPerPanel * panel + value;
}

// Label1(50), "소지금", follows the fifty captions.
inline constexpr int kMoneyLabel = label1(kPanelCount, 0);
static_assert(kMoneyLabel == 50);

} // namespace karben::controls
