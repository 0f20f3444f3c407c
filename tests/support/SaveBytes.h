#pragma once

// Builds save files and item tables byte by byte for the tests. The offsets
// here are written out from the file format on purpose, not taken from the
// library's layout header, so a wrong constant there cannot hide itself.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace karben::test {

using Bytes = std::vector<std::uint8_t>;

void PutInt32(std::span<std::uint8_t> bytes, std::size_t offset, std::int32_t value);
[[nodiscard]] std::int32_t GetInt32(std::span<const std::uint8_t> bytes, std::size_t offset);

// Deterministic filler: the same seed always gives the same bytes.
[[nodiscard]] Bytes RandomBytes(std::size_t size, std::uint32_t seed);

// The counts that give a save its shape. extraCounts holds one entry per
// stored character record, so it must have max(characterCount, 0) entries.
struct SaveShape {
    std::int32_t itemCount = 0;
    std::int32_t characterCount = 0;
    std::vector<std::int32_t> extraCounts;
};

struct CharacterOffsets {
    std::size_t start = 0;  // RawBlock1
    std::size_t name = 0;   // 40 bytes
    std::size_t values = 0; // 13 Int32 slots
    std::size_t extraCount = 0;
    std::size_t extras = 0; // first extra entry
    std::size_t end = 0;    // one past the record
};

// Where every field of a save of this shape sits.
struct SaveOffsets {
    std::size_t money = 97;
    std::size_t itemCount = 401;
    std::size_t items = 405;
    std::size_t characterCount = 0;
    std::vector<CharacterOffsets> characters;
    std::size_t end = 0; // length of the layout
};

[[nodiscard]] SaveOffsets OffsetsOf(const SaveShape& shape);

// A whole layout of this shape: random bytes everywhere except the counts.
[[nodiscard]] Bytes BuildSave(const SaveShape& shape, std::uint32_t seed);

// Item table helpers: the name of item id k is the 40 bytes at 232 + 192 * k.
[[nodiscard]] std::size_t ItemNameOffset(std::size_t id);
inline constexpr std::size_t kItemTableBytes = 26344;

// Copies `text` (raw bytes, no terminator added) to `offset`.
void PutBytes(std::span<std::uint8_t> bytes, std::size_t offset, std::string_view text);

} // namespace karben::test
