/*
 * Builds save fixtures from a SaveShape and tells where each part of them lies. OffsetsOf walks
 * the layout once; BuildSave fills that length with seeded random bytes and then writes the counts
 * over them, so a byte lost between load and save is likely to show. Numbers are stored low byte
 * first, and PutInt32, GetInt32 and PutBytes throw rather than go past the end.
 */
#include "support/SaveBytes.h"

#include <algorithm>
#include <random>
#include <stdexcept>

namespace karben::test {

void PutInt32(std::span<std::uint8_t> bytes, std::size_t offset, std::int32_t value)
{
    // Written as a subtraction because offset + 4 could wrap. In 10 bytes, offset 6 is the last
    // that fits.
    if (offset > bytes.size() || bytes.size() - offset < 4) {
        throw std::out_of_range("PutInt32 past the end of the fixture");
    }
    // The unsigned form keeps the bit pattern for the shifts: -2 is stored as FE FF FF FF.
    const auto u = static_cast<std::uint32_t>(value);
    bytes[offset] = static_cast<std::uint8_t>(u);
    bytes[offset + 1] = static_cast<std::uint8_t>(u >> 8);
    bytes[offset + 2] = static_cast<std::uint8_t>(u >> 16);
    bytes[offset + 3] = static_cast<std::uint8_t>(u >> 24);
}

std::int32_t GetInt32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < 4) {
        throw std::out_of_range("GetInt32 past the end of the fixture");
    }
    const std::uint32_t u = std::uint32_t(bytes[offset]) | std::uint32_t(bytes[offset + 1]) << 8 |
        std::uint32_t(bytes[offset + 2]) << 16 | std::uint32_t(bytes[offset + 3]) << 24;
    return static_cast<std::int32_t>(u);
}

Bytes RandomBytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes out(size);
    std::generate(out.begin(), out.end(), [&] { return static_cast<std::uint8_t>(byte(engine)); });
    return out;
}

SaveOffsets OffsetsOf(const SaveShape& shape)
{
    // A negative count takes no room in the layout, and the same holds for the extras below.
    const std::size_t items = shape.itemCount > 0 ? static_cast<std::size_t>(shape.itemCount) : 0;
    const std::size_t characters = shape.characterCount > 0 ? static_cast<std::size_t>(shape.characterCount) : 0;
    if (shape.extraCounts.size() != characters) {
        throw std::invalid_argument("SaveShape needs one extra count per stored character");
    }

    SaveOffsets offsets;
    offsets.characterCount = 405 + 8 * items;
    std::size_t at = offsets.characterCount + 4;
    // With 2 items and one character with 3 extras, the character starts at 405 + 16 + 4 = 425,
    // its extra count is at 799, the extras at 803 and the end at 827.
    for (const std::int32_t extraCount : shape.extraCounts) {
        CharacterOffsets record;
        record.start = at;
        record.name = at + 200;
        record.values = at + 322;
        record.extraCount = at + 374;
        record.extras = at + 378;
        record.end = record.extras + 8 * static_cast<std::size_t>(std::max(extraCount, 0));
        offsets.characters.push_back(record);
        at = record.end;
    }
    offsets.end = at;
    return offsets;
}

Bytes BuildSave(const SaveShape& shape, std::uint32_t seed)
{
    const SaveOffsets offsets = OffsetsOf(shape);
    Bytes bytes = RandomBytes(offsets.end, seed);
    PutInt32(bytes, offsets.itemCount, shape.itemCount);
    PutInt32(bytes, offsets.characterCount, shape.characterCount);
    for (std::size_t i = 0; i < offsets.characters.size(); ++i) {
        // The count goes in as the shape gives it, so -4 is stored although no extras follow.
        PutInt32(bytes, offsets.characters[i].extraCount, shape.extraCounts[i]);
    }
    return bytes;
}

std::size_t ItemNameOffset(std::size_t id)
{
    // Id 2 gives 232 + 384 = 616.
    return 232 + 192 * id;
}

void PutBytes(std::span<std::uint8_t> bytes, std::size_t offset, std::string_view text)
{
    // No closing zero is added, so a caller that needs one puts it in the text.
    if (offset > bytes.size() || bytes.size() - offset < text.size()) {
        throw std::out_of_range("PutBytes past the end of the fixture");
    }
    std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

} // namespace karben::test
