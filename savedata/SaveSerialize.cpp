#include "savedata/ByteCursor.h"
#include "savedata/SaveGame.h"

namespace karben {

namespace {

std::size_t positive(std::int32_t count)
{
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

} // namespace

std::size_t LayoutSize(const SaveGame& game)
{
    using namespace layout;
    // Sized by what SerializeSaveGame writes, so it can never write past the
    // buffer; for a consistent model this is the size the counts describe.
    std::size_t size = kSmallestFileSize + kItemEntrySize * game.Items.size();
    for (const CharacterRecord& c : game.Characters) {
        size += kCharacterFixedSize + kExtraEntrySize * c.Extras.size();
    }
    return size;
}

std::vector<std::uint8_t> SerializeSaveGame(const SaveGame& game)
{
    std::vector<std::uint8_t> bytes(LayoutSize(game));
    ByteWriter out(bytes);
    out.writeBytes(game.Header.RawLead);
    out.writeInt32(game.Header.Money);
    out.writeBytes(game.Header.RawTail);
    out.writeInt32(game.ItemCount);
    for (const ItemEntry& item : game.Items) {
        out.writeInt32(item.ItemId);
        out.writeInt32(item.Amount);
    }
    out.writeInt32(game.CharacterCount);
    for (const CharacterRecord& c : game.Characters) {
        out.writeBytes(c.RawBlock1);
        out.writeBytes(c.RawBlock2);
        out.writeBytes(c.Name);
        out.writeBytes(c.RawBlock3);
        for (std::int32_t value : c.Stats.Values) {
            out.writeInt32(value);
        }
        out.writeInt32(c.ExtraCount);
        for (const ExtraEntry& extra : c.Extras) {
            out.writeBytes(extra.Bytes);
        }
    }
    return bytes;
}

bool IsConsistent(const SaveGame& game)
{
    if (game.Items.size() != positive(game.ItemCount)) {
        return false;
    }
    if (game.Characters.size() != positive(game.CharacterCount)) {
        return false;
    }
    for (const CharacterRecord& c : game.Characters) {
        if (c.Extras.size() != positive(c.ExtraCount)) {
            return false;
        }
    }
    return true;
}

} // namespace karben
