#include "support/SaveExpect.h"

#include <algorithm>
#include <string>

namespace karben::test {

namespace {

template <std::size_t N>
bool SameBytes(const std::array<std::uint8_t, N>& field, std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return std::equal(field.begin(), field.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

::testing::AssertionResult Differs(const std::string& what)
{
    return ::testing::AssertionFailure() << what << " does not match the file's bytes";
}

} // namespace

::testing::AssertionResult ModelMatchesBytes(const SaveGame& game, std::span<const std::uint8_t> bytes,
                                             const SaveShape& shape)
{
    const SaveOffsets at = OffsetsOf(shape);
    if (bytes.size() < at.end) {
        return ::testing::AssertionFailure() << "fixture holds " << bytes.size() << " bytes, the layout " << at.end;
    }

    if (!SameBytes(game.Header.RawLead, bytes, 0)) {
        return Differs("RawLead");
    }
    if (game.Header.Money != GetInt32(bytes, 97)) {
        return Differs("Money");
    }
    if (!SameBytes(game.Header.RawTail, bytes, 101)) {
        return Differs("RawTail");
    }

    if (game.ItemCount != shape.itemCount) {
        return Differs("ItemCount");
    }
    const std::size_t itemEntries = static_cast<std::size_t>(std::max(shape.itemCount, 0));
    if (game.Items.size() != itemEntries) {
        return ::testing::AssertionFailure()
            << "Items holds " << game.Items.size() << " entries, expected " << itemEntries;
    }
    for (std::size_t i = 0; i < itemEntries; ++i) {
        if (game.Items[i].ItemId != GetInt32(bytes, at.items + 8 * i)) {
            return Differs("Items[" + std::to_string(i) + "].ItemId");
        }
        if (game.Items[i].Amount != GetInt32(bytes, at.items + 8 * i + 4)) {
            return Differs("Items[" + std::to_string(i) + "].Amount");
        }
    }

    if (game.CharacterCount != shape.characterCount) {
        return Differs("CharacterCount");
    }
    if (game.Characters.size() != at.characters.size()) {
        return ::testing::AssertionFailure()
            << "Characters holds " << game.Characters.size() << " records, expected " << at.characters.size();
    }
    for (std::size_t c = 0; c < at.characters.size(); ++c) {
        const CharacterRecord& record = game.Characters[c];
        const CharacterOffsets& where = at.characters[c];
        const std::string label = "Characters[" + std::to_string(c) + "].";
        if (!SameBytes(record.RawBlock1, bytes, where.start)) {
            return Differs(label + "RawBlock1");
        }
        if (!SameBytes(record.RawBlock2, bytes, where.start + 100)) {
            return Differs(label + "RawBlock2");
        }
        if (!SameBytes(record.Name, bytes, where.name)) {
            return Differs(label + "Name");
        }
        if (!SameBytes(record.RawBlock3, bytes, where.start + 240)) {
            return Differs(label + "RawBlock3");
        }
        for (std::size_t j = 0; j < 13; ++j) {
            if (record.Stats.Values[j] != GetInt32(bytes, where.values + 4 * j)) {
                return Differs(label + "Values[" + std::to_string(j) + "]");
            }
        }
        if (record.ExtraCount != shape.extraCounts[c]) {
            return Differs(label + "ExtraCount");
        }
        const std::size_t extraEntries = static_cast<std::size_t>(std::max(shape.extraCounts[c], 0));
        if (record.Extras.size() != extraEntries) {
            return ::testing::AssertionFailure()
                << label << "Extras holds " << record.Extras.size() << " entries, expected " << extraEntries;
        }
        for (std::size_t e = 0; e < extraEntries; ++e) {
            if (!SameBytes(record.Extras[e].Bytes, bytes, where.extras + 8 * e)) {
                return Differs(label + "Extras[" + std::to_string(e) + "]");
            }
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace karben::test
