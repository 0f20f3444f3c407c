#pragma once

// Save files for the window tests, built byte by byte on the shared test
// helpers: random filler everywhere, then the fields a test looks at.

#include "support/SaveBytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace karben::test {

struct CharacterContents {
    std::string nameBytes; // raw bytes, up to 40; the rest of the field stays filler
    std::array<std::int32_t, 13> values{};
    std::int32_t extraCount = 0;
};

struct ItemContents {
    std::int32_t itemId = 0;
    std::int32_t amount = 0;
};

struct SaveContents {
    std::int32_t money = 0;
    std::vector<ItemContents> items;
    std::optional<std::int32_t> itemCount; // instead of items.size(), for counts of 0 or less
    std::vector<CharacterContents> characters;
    std::size_t trailingBytes = 0; // after the layout, not part of it
    std::uint32_t seed = 1;
};

// Most tests need only items, characters and money.
[[nodiscard]] SaveContents MakeContents(std::vector<ItemContents> items, std::vector<CharacterContents> characters = {},
                                        std::int32_t money = 0);

struct BuiltSave {
    Bytes bytes;
    SaveOffsets offsets;
};

[[nodiscard]] BuiltSave BuildSaveFile(const SaveContents& contents);

// `count` items with ids 0, 1, ... (wrapping at 136) and amounts 1, 2, ...
[[nodiscard]] std::vector<ItemContents> NumberedItems(int count);

// A character whose value j is base + j, named by the raw bytes given.
[[nodiscard]] CharacterContents Character(std::string nameBytes, std::int32_t base, std::int32_t extraCount = 0);

// The item table: id k is named "Item k", except the ids given here.
struct NamedItem {
    std::size_t id = 0;
    std::string nameBytes; // raw bytes, up to 40
};
[[nodiscard]] Bytes BuildItemTable(const std::vector<NamedItem>& names = {});

// Hangul in CP949, written out as bytes: the decoder is under test too.
inline const std::string kGaGgak = "\xB0\xA1\x81\x41"; // 가갂
inline const std::string kArin = "\xBE\xC6\xB8\xB0";   // 아린

} // namespace karben::test
