#pragma once

#include "fileio/Status.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace karben {

inline constexpr std::size_t kLeadingBlockSize = 232;
inline constexpr std::size_t kItemDefSize = 192;
inline constexpr std::size_t kItemDefNameSize = 40;
inline constexpr std::size_t kItemDefCount = 136; // ids 0 to 135
// The item ids a save may be given: one per definition of the table.
inline constexpr std::int64_t kHighestItemId = static_cast<std::int64_t>(kItemDefCount) - 1;
inline constexpr std::size_t kItemCatalogueSize = kLeadingBlockSize + kItemDefCount * kItemDefSize;
static_assert(kItemCatalogueSize == 26344);

inline constexpr char kItemTableName[] = "data\\item.itm";

// The item table exactly as on disk; zero where the file was shorter.
struct ItemCatalogue {
    std::array<std::uint8_t, kItemCatalogueSize> Bytes{};
};

// Bytes to model: the first 26,344 bytes; a shorter input leaves the rest zero.
[[nodiscard]] ItemCatalogue ParseItemCatalogue(std::span<const std::uint8_t> bytes);

// Reads "data\item.itm" from the current directory into `catalogue`.
// On failure `catalogue` is unchanged.
[[nodiscard]] Status LoadItemCatalogue(ItemCatalogue& catalogue);
// The same from the game folder `gameFolder`; messages name the table by its
// path there.
[[nodiscard]] Status LoadItemCatalogue(ItemCatalogue& catalogue, const std::filesystem::path& gameFolder);

// The item's name as UTF-8, or nothing for an id outside 0 to 135.
[[nodiscard]] std::optional<std::string> LookupItemName(const ItemCatalogue& catalogue, std::int64_t id);

} // namespace karben
