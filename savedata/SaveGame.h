#pragma once

#include "fileio/Status.h"
#include "savedata/EntryList.h"
#include "savedata/SaveLayout.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace karben {

struct SaveHeader {
    std::array<std::uint8_t, layout::kRawLeadSize> RawLead{};
    std::int32_t Money = 0;
    std::array<std::uint8_t, layout::kRawTailSize> RawTail{};
};

struct ItemEntry {
    std::int32_t ItemId = 0;
    std::int32_t Amount = 0;
};

struct ExtraEntry {
    std::array<std::uint8_t, layout::kExtraEntrySize> Bytes{};
};

struct CharacterStats {
    std::array<std::int32_t, layout::kValueCount> Values{};
};

struct CharacterRecord {
    std::array<std::uint8_t, layout::kRawBlock1Size> RawBlock1{};
    std::array<std::uint8_t, layout::kRawBlock2Size> RawBlock2{};
    std::array<std::uint8_t, layout::kNameSize> Name{};
    std::array<std::uint8_t, layout::kRawBlock3Size> RawBlock3{};
    CharacterStats Stats;
    std::int32_t ExtraCount = 0;
    EntryList<ExtraEntry> Extras; // ExtraCount entries when positive, else none
};

// One save file. The counts are stored fields, written back as read; the lists
// hold exactly that many entries when a count is positive and none otherwise.
struct SaveGame {
    SaveHeader Header;
    std::int32_t ItemCount = 0;
    EntryList<ItemEntry> Items;
    std::int32_t CharacterCount = 0;
    std::vector<CharacterRecord> Characters;
};

// True when every list holds exactly as many entries as its count says (none
// for a count of 0 or less). Only such a model is written.
[[nodiscard]] bool IsConsistent(const SaveGame& game);

// True when both have the same counts: ItemCount, CharacterCount and every
// ExtraCount, so that their layouts line up byte for byte.
[[nodiscard]] bool SameShape(const SaveGame& a, const SaveGame& b);

// Number of bytes the layout of `game` takes on disk.
[[nodiscard]] std::size_t LayoutSize(const SaveGame& game);

} // namespace karben
