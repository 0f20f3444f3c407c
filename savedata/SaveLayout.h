#pragma once

#include <cstddef>
#include <cstdint>

// Byte layout of a save file. Every number is a little-endian Int32 and the
// fields follow one another with no padding, so nothing here is aligned.
namespace karben::layout {

inline constexpr std::size_t kInt32Size = 4;

// Header
inline constexpr std::size_t kRawLeadSize = 97;
inline constexpr std::size_t kMoneyOffset = 97; // odd on purpose: no alignment
inline constexpr std::size_t kRawTailOffset = kMoneyOffset + kInt32Size;
inline constexpr std::size_t kRawTailSize = 300;
inline constexpr std::size_t kHeaderSize = kRawTailOffset + kRawTailSize;
static_assert(kHeaderSize == 401);

inline constexpr std::size_t kItemCountOffset = kHeaderSize;
inline constexpr std::size_t kItemListOffset = kItemCountOffset + kInt32Size; // 405
inline constexpr std::size_t kItemEntrySize = 8;                              // ItemId, Amount

// Character record, offsets from the record's first byte
inline constexpr std::size_t kRawBlock1Offset = 0;
inline constexpr std::size_t kRawBlock1Size = 100;
inline constexpr std::size_t kRawBlock2Offset = 100;
inline constexpr std::size_t kRawBlock2Size = 100;
inline constexpr std::size_t kNameOffset = 200;
inline constexpr std::size_t kNameSize = 40;
inline constexpr std::size_t kRawBlock3Offset = 240;
inline constexpr std::size_t kRawBlock3Size = 82;
inline constexpr std::size_t kValuesOffset = 322; // not 324: no alignment here either
inline constexpr std::size_t kValueCount = 13;
inline constexpr std::size_t kExtraCountOffset = kValuesOffset + kValueCount * kInt32Size;
inline constexpr std::size_t kCharacterFixedSize = kExtraCountOffset + kInt32Size;
inline constexpr std::size_t kExtraEntrySize = 8;

static_assert(kRawBlock2Offset == kRawBlock1Offset + kRawBlock1Size);
static_assert(kNameOffset == kRawBlock2Offset + kRawBlock2Size);
static_assert(kRawBlock3Offset == kNameOffset + kNameSize);
static_assert(kValuesOffset == kRawBlock3Offset + kRawBlock3Size);
static_assert(kExtraCountOffset == 374);
static_assert(kCharacterFixedSize == 378);

// Entries that follow a count: as many as it says when positive, else none.
[[nodiscard]] constexpr std::size_t EntryCount(std::int32_t count)
{
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

// No items and no characters.
inline constexpr std::size_t kSmallestFileSize = kItemListOffset + kInt32Size;
static_assert(kSmallestFileSize == 409);

} // namespace karben::layout
