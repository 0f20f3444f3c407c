/*
 * Builds the bytes of save files and item tables for the window tests. A save starts as filler
 * laid out for a shape, and the wanted fields are then written over it at offsets worked out from
 * that same shape. The small makers produce predictable contents, so a test can tell from a value
 * where it came from.
 */
#include "SaveBuilders.h"

namespace karben::test {

BuiltSave BuildSaveFile(const SaveContents& contents)
{
    SaveShape shape;
    // An explicit count wins over the list's size, so a file can claim -1 items.
    shape.itemCount = contents.itemCount.value_or(static_cast<std::int32_t>(contents.items.size()));
    shape.characterCount = static_cast<std::int32_t>(contents.characters.size());
    for (const CharacterContents& character : contents.characters) {
        shape.extraCounts.push_back(character.extraCount);
    }

    BuiltSave built{BuildSave(shape, contents.seed), OffsetsOf(shape)};
    PutInt32(built.bytes, built.offsets.money, contents.money);
    // With a count of 0 or less nothing is written for items, even if the list holds some.
    if (shape.itemCount > 0) {
        for (std::size_t k = 0; k < contents.items.size(); ++k) {
            PutInt32(built.bytes, built.offsets.items + 8 * k, contents.items[k].itemId);
            PutInt32(built.bytes, built.offsets.items + 8 * k + 4, contents.items[k].amount);
        }
    }
    for (std::size_t i = 0; i < contents.characters.size(); ++i) {
        const CharacterContents& character = contents.characters[i];
        const CharacterOffsets& at = built.offsets.characters[i];
        PutBytes(built.bytes, at.name, character.nameBytes);
        // A full 40-byte name gets no terminator: the zero would land on the byte after the field.
        if (character.nameBytes.size() < 40) {
            built.bytes[at.name + character.nameBytes.size()] = 0;
        }
        for (std::size_t j = 0; j < character.values.size(); ++j) {
            PutInt32(built.bytes, at.values + 4 * j, character.values[j]);
        }
    }
    // Appended last, so the offsets computed above stay valid.
    const Bytes trailing = RandomBytes(contents.trailingBytes, contents.seed + 1000);
    built.bytes.insert(built.bytes.end(), trailing.begin(), trailing.end());
    return built;
}

SaveContents MakeContents(std::vector<ItemContents> items, std::vector<CharacterContents> characters,
                          std::int32_t money)
{
    SaveContents contents;
    contents.items = std::move(items);
    contents.characters = std::move(characters);
    contents.money = money;
    return contents;
}

std::vector<ItemContents> NumberedItems(int count)
{
    std::vector<ItemContents> items;
    for (int k = 0; k < count; ++k) {
        // Item 135 has id 135 and amount 136; item 136 starts over with id 0 but has amount 137.
        items.push_back({k % 136, k + 1});
    }
    return items;
}

CharacterContents Character(std::string nameBytes, std::int32_t base, std::int32_t extraCount)
{
    CharacterContents character;
    character.nameBytes = std::move(nameBytes);
    // Base 10 gives the values 10 to 22.
    for (std::size_t j = 0; j < character.values.size(); ++j) {
        character.values[j] = base + static_cast<std::int32_t>(j);
    }
    character.extraCount = extraCount;
    return character;
}

Bytes BuildItemTable(const std::vector<NamedItem>& names)
{
    Bytes table = RandomBytes(kItemTableBytes, 77);
    for (std::size_t id = 0; id < 136; ++id) {
        const std::string name = "Item " + std::to_string(id);
        PutBytes(table, ItemNameOffset(id), name);
        table[ItemNameOffset(id) + name.size()] = 0;
    }
    // Written over the default names, so the end of a longer default stays behind the new zero:
    // four bytes over "Item 5" put the zero at index 4 and leave the "5" at index 5. For a
    // repeated id the last entry wins.
    for (const NamedItem& named : names) {
        PutBytes(table, ItemNameOffset(named.id), named.nameBytes);
        if (named.nameBytes.size() < 40) {
            table[ItemNameOffset(named.id) + named.nameBytes.size()] = 0;
        }
    }
    return table;
}

} // namespace karben::test
