#pragma once

// A model's layout made chunk by chunk, for the write step and the
// comparison before it: the bytes SerializeSaveGame gives, never all at once.

#include "fileio/Comparison.h"
#include "savedata/SaveFormat.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace karben {

class LayoutStream {
public:
    // `game` must be consistent and outlive the stream.
    explicit LayoutStream(const SaveGame& game);

    [[nodiscard]] std::uint64_t size() const { return m_size; }
    // The layout's bytes from `offset` on; fastest when asked in order.
    void fill(std::uint64_t offset, std::span<std::uint8_t> out);
    // fill() for the file layer; the stream must outlive it.
    [[nodiscard]] ByteMaker maker();

private:
    // The layout as a run of pieces; items and extra entries are one piece each.
    enum class Piece { Header, ItemCount, Item, CharacterCount, Character, Extra, End };

    [[nodiscard]] std::size_t pieceSize() const;
    void writePiece(std::uint8_t* out) const;
    // As many whole pieces of the current kind as fit; returns the bytes written.
    std::size_t writeRun(std::span<std::uint8_t> out);
    void advance();
    void enterCharacter();
    void seek(std::uint64_t offset);

    const SaveGame& m_game;
    std::uint64_t m_size;
    Piece m_piece = Piece::Header;
    std::size_t m_index = 0; // the item, or the character
    std::size_t m_extra = 0; // extra entry of character m_index
    std::uint64_t m_offset = 0;
    std::size_t m_within = 0; // bytes of the current piece given already
    std::array<std::uint8_t, layout::kHeaderSize> m_scratch{};
};

// Where the counts sit in the layout of `game`: ItemCount, CharacterCount and
// each ExtraCount. Another value in one of them means another shape.
[[nodiscard]] std::vector<os::ByteRange> ShapeFields(const SaveGame& game);

// What the write step compares the file with; `stream` is over `loaded`.
[[nodiscard]] LoadedBytes AsLoaded(LayoutStream& stream, const SaveGame& loaded);

// The write step's judgement of a whole file against the model loaded from it.
[[nodiscard]] OnDisk CompareWithLoaded(std::span<const std::uint8_t> disk, const SaveGame& loaded);

} // namespace karben
