#pragma once

// Invented saves of a chosen size or shape, made with the core's own model
// and serializer.

#include "savedata/SaveGame.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace karben::bench {

struct SaveShape {
    std::int32_t items = 0;
    std::int32_t characters = 0;
    std::int32_t extrasPerCharacter = 0;
};

// About `bytes` on disk (never more): five characters once there is room for
// them, the rest split evenly between items and the characters' extra entries.
[[nodiscard]] SaveShape ShapeOfAbout(std::size_t bytes);

// Ids cycle through the item table, names are Korean in CP949.
[[nodiscard]] SaveGame MakeSave(const SaveShape& shape);

// Replaces the file; throws std::runtime_error naming the file on failure.
void WriteBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

} // namespace karben::bench
