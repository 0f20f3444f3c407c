#include "savedata/FieldOffsets.h"

#include "savedata/SaveLayout.h"

namespace karben {

std::uint64_t MoneyOffset()
{
    return layout::kMoneyOffset;
}

std::uint64_t ItemFieldOffset(std::size_t row, bool amount)
{
    return layout::kItemListOffset + std::uint64_t{row} * layout::kItemEntrySize + (amount ? layout::kInt32Size : 0);
}

std::uint64_t CharacterValueOffset(const SaveGame& game, std::size_t character, std::size_t value)
{
    // The characters follow the items and their count; each is as long as
    // its extra entries make it.
    std::uint64_t at = ItemFieldOffset(layout::EntryCount(game.ItemCount), false) + layout::kInt32Size;
    for (std::size_t c = 0; c < character && c < game.Characters.size(); ++c) {
        at += layout::kCharacterFixedSize +
            std::uint64_t{layout::EntryCount(game.Characters[c].ExtraCount)} * layout::kExtraEntrySize;
    }
    return at + layout::kValuesOffset + std::uint64_t{value} * layout::kInt32Size;
}

} // namespace karben
