#pragma once

// The save's bytes to its model and back (SaveParse.cpp, SaveSerialize.cpp).

#include "fileio/Status.h"
#include "savedata/ChunkReader.h"
#include "savedata/SaveGame.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace karben {

struct ParseResult {
    Status status;
    SaveGame game;
    std::size_t layoutSize = 0; // bytes the layout took; the rest of the input is not part of it
};

// Bytes to model, from bytes held whole or read chunk by chunk. Refuses input
// that ends before its counts say it should; each count is checked against
// what the input can still give before anything is allocated, and a layout
// longer than `layoutLimit` is refused. `fileName` only goes into the message.
[[nodiscard]] ParseResult ParseSaveGame(std::span<const std::uint8_t> bytes, std::string_view fileName);
[[nodiscard]] ParseResult ParseSaveStream(ChunkReader& in, std::string_view fileName, std::uint64_t layoutLimit);

// Model to bytes: exactly the layout, field by field.
[[nodiscard]] std::vector<std::uint8_t> SerializeSaveGame(const SaveGame& game);

} // namespace karben
