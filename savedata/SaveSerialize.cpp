/*
 * Produces the save's bytes from a model, either whole or for whatever range is asked, and works
 * out where its counts lie. LayoutStream treats the layout as a row of pieces (header, counts,
 * items, character records, extra entries) and keeps a cursor on the current one. fill() copies
 * from the cursor and moves it on, so ranges asked for in order cost no search; another offset
 * makes seek() walk again from the header. The comparison with a file on disk uses the same
 * stream, so the whole layout need not be built in memory for it.
 */
#include "savedata/ChunkReader.h"
#include "savedata/LayoutStream.h"
#include "savedata/SaveFormat.h"

#include <algorithm>
#include <cstring>

namespace karben {

using namespace layout;

namespace {

// Extra entries go out as one block of bytes.
static_assert(sizeof(ExtraEntry) == kExtraEntrySize);

// Returns the place after the bytes written so that calls can be chained. Nothing is checked here:
// the caller must have the room.
std::uint8_t* putBytes(std::uint8_t* out, std::span<const std::uint8_t> bytes)
{
    std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

std::uint8_t* putInt32(std::uint8_t* out, std::int32_t value)
{
    PutInt32(out, value);
    return out + kInt32Size;
}

void putItem(std::uint8_t* out, const ItemEntry& item)
{
    PutInt32(out, item.ItemId);
    PutInt32(out + kInt32Size, item.Amount);
}

// Writes 100 + 100 + 40 + 82 bytes, 13 values of 4 and the count: 378 in all, which is
// kCharacterFixedSize. The order must match Parser::parseCharacter.
void putCharacterFixed(std::uint8_t* out, const CharacterRecord& c)
{
    out = putBytes(out, c.RawBlock1);
    out = putBytes(out, c.RawBlock2);
    out = putBytes(out, c.Name);
    out = putBytes(out, c.RawBlock3);
    for (const std::int32_t value : c.Stats.Values) {
        out = putInt32(out, value);
    }
    putInt32(out, c.ExtraCount);
}

} // namespace

// Two items and one character with 3 extra entries take 409 + 16 + 378 + 24 = 827 bytes.
std::size_t LayoutSize(const SaveGame& game)
{
    // Sized by what the lists hold, so it can never write past the buffer;
    // for a consistent model this is the size the counts describe.
    std::size_t size = kSmallestFileSize + kItemEntrySize * game.Items.size();
    for (const CharacterRecord& c : game.Characters) {
        size += kCharacterFixedSize + kExtraEntrySize * c.Extras.size();
    }
    return size;
}

LayoutStream::LayoutStream(const SaveGame& game) : m_game(game), m_size(LayoutSize(game))
{}

// 0 is returned only at the end of the layout, and fill() takes it as the sign to stop.
std::size_t LayoutStream::pieceSize() const
{
    switch (m_piece) {
    case Piece::Header:
        return kHeaderSize;
    case Piece::ItemCount:
    case Piece::CharacterCount:
        return kInt32Size;
    case Piece::Item:
        return kItemEntrySize;
    case Piece::Character:
        return kCharacterFixedSize;
    case Piece::Extra:
        return kExtraEntrySize;
    case Piece::End:
        break;
    }
    return 0;
}

// Writes exactly pieceSize() bytes and leaves the cursor where it is, so a piece cut by a chunk's
// end can be made again for its second half.
void LayoutStream::writePiece(std::uint8_t* out) const
{
    switch (m_piece) {
    case Piece::Header:
        out = putBytes(out, m_game.Header.RawLead);
        out = putInt32(out, m_game.Header.Money);
        putBytes(out, m_game.Header.RawTail);
        break;
    case Piece::ItemCount:
        putInt32(out, m_game.ItemCount);
        break;
    case Piece::Item:
        putItem(out, m_game.Items[m_index]);
        break;
    case Piece::CharacterCount:
        putInt32(out, m_game.CharacterCount);
        break;
    case Piece::Character:
        putCharacterFixed(out, m_game.Characters[m_index]);
        break;
    case Piece::Extra:
        putBytes(out, m_game.Characters[m_index].Extras[m_extra].Bytes);
        break;
    case Piece::End:
        break;
    }
}

// Needs the cursor at the start of a piece and room in `out` for at least one such piece.
// Otherwise `n` could be 0 and n - 1 would wrap. Returns the bytes written.
std::size_t LayoutStream::writeRun(std::span<std::uint8_t> out)
{
    if (m_piece == Piece::Item) {
        // With 50 items left and 100 bytes of room, 12 items go out as 96 bytes; fill() cuts the
        // next item for the last 4.
        const std::size_t n = std::min(m_game.Items.size() - m_index, out.size() / kItemEntrySize);
        for (std::size_t k = 0; k < n; ++k) {
            putItem(out.data() + k * kItemEntrySize, m_game.Items[m_index + k]);
        }
        // The cursor is left on the last item written, so that advance() alone decides whether the
        // list is over.
        m_index += n - 1;
        advance();
        return n * kItemEntrySize;
    }
    if (m_piece == Piece::Extra) {
        const EntryList<ExtraEntry>& extras = m_game.Characters[m_index].Extras;
        const std::size_t n = std::min(extras.size() - m_extra, out.size() / kExtraEntrySize);
        std::memcpy(out.data(), extras.data() + m_extra, n * kExtraEntrySize);
        m_extra += n - 1;
        advance();
        return n * kExtraEntrySize;
    }
    const std::size_t size = pieceSize();
    writePiece(out.data());
    advance();
    return size;
}

// Moves to the next piece only; m_offset and m_within are for the caller to keep in step.
void LayoutStream::advance()
{
    switch (m_piece) {
    case Piece::Header:
        m_piece = Piece::ItemCount;
        break;
    case Piece::ItemCount:
        m_index = 0;
        // An empty list is stepped over, so Piece::Item always has an item to write.
        m_piece = m_game.Items.empty() ? Piece::CharacterCount : Piece::Item;
        break;
    case Piece::Item:
        if (++m_index >= m_game.Items.size()) {
            m_piece = Piece::CharacterCount;
        }
        break;
    case Piece::CharacterCount:
        m_index = 0;
        enterCharacter();
        break;
    case Piece::Character:
        m_extra = 0;
        // A record without extra entries is followed directly by the next record.
        if (m_game.Characters[m_index].Extras.empty()) {
            ++m_index;
            enterCharacter();
        } else {
            m_piece = Piece::Extra;
        }
        break;
    case Piece::Extra:
        if (++m_extra >= m_game.Characters[m_index].Extras.size()) {
            ++m_index;
            enterCharacter();
        }
        break;
    case Piece::End:
        break;
    }
}

// Also reached with no characters at all, where index 0 already means the end.
void LayoutStream::enterCharacter()
{
    m_piece = m_index < m_game.Characters.size() ? Piece::Character : Piece::End;
}

// Characters differ in length, so an offset can only be found by walking. For offset 420 with 3
// items, the header and the item count take 405 bytes and one item 8 more, which leaves the cursor
// 7 bytes into the second item.
void LayoutStream::seek(std::uint64_t offset)
{
    m_piece = Piece::Header;
    m_index = 0;
    m_extra = 0;
    m_offset = 0;
    // Each step skips no more than what is left, so the subtraction cannot wrap, and at least one
    // whole piece is always skipped.
    while (m_piece != Piece::End && offset - m_offset >= pieceSize()) {
        // Runs of items and extra entries are skipped whole.
        std::uint64_t pieces = 1;
        if (m_piece == Piece::Item) {
            pieces = std::min<std::uint64_t>(m_game.Items.size() - m_index, (offset - m_offset) / kItemEntrySize);
            m_index += pieces - 1;
        } else if (m_piece == Piece::Extra) {
            const std::size_t extras = m_game.Characters[m_index].Extras.size();
            pieces = std::min<std::uint64_t>(extras - m_extra, (offset - m_offset) / kExtraEntrySize);
            m_extra += pieces - 1;
        }
        // Must come before advance(), which changes the piece whose size is used here.
        m_offset += pieces * pieceSize();
        advance();
    }
    m_within = static_cast<std::size_t>(offset - m_offset);
    m_offset = offset;
}

void LayoutStream::fill(std::uint64_t offset, std::span<std::uint8_t> out)
{
    if (offset != m_offset) {
        seek(offset);
    }
    while (!out.empty()) {
        const std::size_t size = pieceSize();
        if (size == 0) {
            std::fill(out.begin(), out.end(), std::uint8_t{0}); // asked past the layout
            return;
        }
        std::size_t n = 0;
        // Whole pieces go straight into `out`, many at once for items and extra entries.
        if (m_within == 0 && out.size() >= size) {
            n = writeRun(out);
        } else {
            // A piece across the chunk's end is made whole aside, then cut.
            writePiece(m_scratch.data());
            // A 256-byte chunk takes the header's first 256 bytes; the next call finds m_within at
            // 256 and takes the other 145.
            n = std::min(out.size(), size - m_within);
            std::memcpy(out.data(), m_scratch.data() + m_within, n);
            m_within += n;
            if (m_within == size) {
                m_within = 0;
                advance();
            }
        }
        out = out.subspan(n);
        m_offset += n;
    }
}

// The returned function calls back into this stream, which must outlive it and stay in place. Each
// call moves the shared cursor.
ByteMaker LayoutStream::maker()
{
    return [this](std::uint64_t offset, std::span<std::uint8_t> out) { fill(offset, out); };
}

// The buffer is exactly LayoutSize() long, so fill() ends with the last piece and adds no zeros.
std::vector<std::uint8_t> SerializeSaveGame(const SaveGame& game)
{
    std::vector<std::uint8_t> bytes(LayoutSize(game));
    LayoutStream(game).fill(0, bytes);
    return bytes;
}

// Lists where the counts lie, in file order. With 2 items the character count is at 405 + 16 =
// 421, the first record at 425 and its extra count at 425 + 374 = 799. The offsets come from the
// list sizes, so they fit the counts only in a consistent model.
std::vector<os::ByteRange> ShapeFields(const SaveGame& game)
{
    std::vector<os::ByteRange> fields;
    fields.reserve(2 + game.Characters.size());
    fields.push_back({kItemCountOffset, kInt32Size});
    std::uint64_t at = kItemListOffset + kItemEntrySize * game.Items.size();
    fields.push_back({at, kInt32Size});
    at += kInt32Size;
    for (const CharacterRecord& c : game.Characters) {
        fields.push_back({at + kExtraCountOffset, kInt32Size});
        at += kCharacterFixedSize + kExtraEntrySize * c.Extras.size();
    }
    return fields;
}

// `stream` must have been made from `loaded`, or the bytes and the count positions would belong to
// different layouts. It must also outlive the result.
LoadedBytes AsLoaded(LayoutStream& stream, const SaveGame& loaded)
{
    return {stream.size(), stream.maker(), ShapeFields(loaded)};
}

OnDisk CompareWithLoaded(std::span<const std::uint8_t> disk, const SaveGame& loaded)
{
    LayoutStream stream(loaded);
    return CompareWithLoaded(disk, AsLoaded(stream, loaded));
}

// A count of -1 with an empty list passes, since EntryCount turns it into 0.
bool IsConsistent(const SaveGame& game)
{
    if (game.Items.size() != EntryCount(game.ItemCount) || game.Characters.size() != EntryCount(game.CharacterCount)) {
        return false;
    }
    return std::all_of(game.Characters.begin(), game.Characters.end(),
                       [](const CharacterRecord& c) { return c.Extras.size() == EntryCount(c.ExtraCount); });
}

// Counts are compared as stored: 0 and -1 both mean no entries, yet they are different shapes.
bool SameShape(const SaveGame& a, const SaveGame& b)
{
    // The list sizes are compared too, so the loop below cannot run past b.Characters when a
    // model's count and list disagree.
    if (a.ItemCount != b.ItemCount || a.CharacterCount != b.CharacterCount ||
        a.Characters.size() != b.Characters.size()) {
        return false;
    }
    for (std::size_t c = 0; c < a.Characters.size(); ++c) {
        if (a.Characters[c].ExtraCount != b.Characters[c].ExtraCount) {
            return false;
        }
    }
    return true;
}

} // namespace karben
