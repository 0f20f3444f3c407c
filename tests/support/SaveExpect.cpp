/*
 * Compares a parsed save, field by field, with the raw bytes of the same save, so that a failing
 * test names the field that went wrong. The expected offsets come from the shape through
 * OffsetsOf, and the header, the items and the characters are then checked in file order. Each
 * step stops at its first mismatch, and the failure text is handed up unchanged. The length check
 * has to run before all of them, because SameBytes reads without a range check of its own.
 */
#include "support/SaveExpect.h"

#include <algorithm>
#include <string>

namespace karben::test {

namespace {

// N comes from the field's own array type, so the caller gives just the start. The caller must
// make sure that offset + N lies within the bytes.
template <std::size_t N>
bool SameBytes(const std::array<std::uint8_t, N>& field, std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return std::equal(field.begin(), field.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

::testing::AssertionResult Differs(const std::string& what)
{
    return ::testing::AssertionFailure() << what << " does not match the file's bytes";
}

::testing::AssertionResult Differs(const std::string& what, std::size_t held, std::size_t expected)
{
    return ::testing::AssertionFailure() << what << " holds " << held << " entries, expected " << expected;
}

// A negative count in a save stands for no entries: -3 gives 0, where a plain cast would give a
// huge size.
std::size_t Entries(std::int32_t count)
{
    return static_cast<std::size_t>(std::max(count, 0));
}

::testing::AssertionResult HeaderMatches(const SaveHeader& header, std::span<const std::uint8_t> bytes)
{
    // Money takes bytes 97 to 100, which is why the tail starts at 101.
    if (!SameBytes(header.RawLead, bytes, 0)) {
        return Differs("RawLead");
    }
    if (header.Money != GetInt32(bytes, 97)) {
        return Differs("Money");
    }
    if (!SameBytes(header.RawTail, bytes, 101)) {
        return Differs("RawTail");
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ItemsMatch(const SaveGame& game, std::span<const std::uint8_t> bytes, const SaveShape& shape,
                                      const SaveOffsets& at)
{
    // The count is compared as stored, negative values included. For a shape with -1 items the
    // model must keep -1 and still hold no entries.
    if (game.ItemCount != shape.itemCount) {
        return Differs("ItemCount");
    }
    // With the sizes known to agree, the loop below cannot read past the item entries of the
    // layout.
    if (game.Items.size() != Entries(shape.itemCount)) {
        return Differs("Items", game.Items.size(), Entries(shape.itemCount));
    }
    // An entry is 8 bytes, the id and then the amount. With items at 405, entry 2 has its id at
    // 421 and its amount at 425.
    for (std::size_t i = 0; i < game.Items.size(); ++i) {
        if (game.Items[i].ItemId != GetInt32(bytes, at.items + 8 * i)) {
            return Differs("Items[" + std::to_string(i) + "].ItemId");
        }
        if (game.Items[i].Amount != GetInt32(bytes, at.items + 8 * i + 4)) {
            return Differs("Items[" + std::to_string(i) + "].Amount");
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CharacterMatches(const CharacterRecord& record, std::span<const std::uint8_t> bytes,
                                            std::int32_t extraCount, const CharacterOffsets& where,
                                            const std::string& label)
{
    if (!SameBytes(record.RawBlock1, bytes, where.start)) {
        return Differs(label + "RawBlock1");
    }
    // The second and third raw blocks have no offset of their own in CharacterOffsets, so they are
    // placed from the record's start.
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
    if (record.ExtraCount != extraCount) {
        return Differs(label + "ExtraCount");
    }
    if (record.Extras.size() != Entries(extraCount)) {
        return Differs(label + "Extras", record.Extras.size(), Entries(extraCount));
    }
    for (std::size_t e = 0; e < record.Extras.size(); ++e) {
        if (!SameBytes(record.Extras[e].Bytes, bytes, where.extras + 8 * e)) {
            return Differs(label + "Extras[" + std::to_string(e) + "]");
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CharactersMatch(const SaveGame& game, std::span<const std::uint8_t> bytes,
                                           const SaveShape& shape, const SaveOffsets& at)
{
    if (game.CharacterCount != shape.characterCount) {
        return Differs("CharacterCount");
    }
    if (game.Characters.size() != at.characters.size()) {
        return Differs("Characters", game.Characters.size(), at.characters.size());
    }
    for (std::size_t c = 0; c < at.characters.size(); ++c) {
        const std::string label = "Characters[" + std::to_string(c) + "].";
        // The label goes in front of the field name, giving for example "Characters[2].Values[5]
        // does not match the file's bytes".
        if (auto matches = CharacterMatches(game.Characters[c], bytes, shape.extraCounts[c], at.characters[c], label);
            !matches) {
            return matches;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

::testing::AssertionResult ModelMatchesBytes(const SaveGame& game, std::span<const std::uint8_t> bytes,
                                             const SaveShape& shape)
{
    const SaveOffsets at = OffsetsOf(shape);
    // Longer input is accepted, and bytes past the layout's end are not compared.
    if (bytes.size() < at.end) {
        return ::testing::AssertionFailure() << "fixture holds " << bytes.size() << " bytes, the layout " << at.end;
    }
    if (auto header = HeaderMatches(game.Header, bytes); !header) {
        return header;
    }
    if (auto items = ItemsMatch(game, bytes, shape, at); !items) {
        return items;
    }
    return CharactersMatch(game, bytes, shape, at);
}

} // namespace karben::test
