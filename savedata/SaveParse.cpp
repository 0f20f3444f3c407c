/*
 * Reads a save front to back in one pass and builds the model from it. Both entry points at the
 * end wrap their input in a Parser, which takes the header, then the items, then each character
 * with its extra entries, because each part starts only where the one before it ends. The
 * ChunkReader holds the position, so the order of the reads is the file format itself. A step that
 * fails fills `status` and returns false, and every caller passes that straight up. Each count is
 * checked before room is made for its entries.
 */
#include "fileio/PageAdvice.h"
#include "savedata/ChunkReader.h"
#include "savedata/SaveFormat.h"
#include "textconv/KoreanParticle.h"
#include "textconv/QuotedText.h"

#include <bit>
#include <cstddef>
#include <limits>
#include <string>

namespace karben {

namespace {

using namespace layout;

// Where in the file a field sits, for the message: a part of the header or of
// character `character` (counted from 1; 0 for none).
struct Where {
    // Callers pass string literals, so the bare pointer stays valid for as long as a message needs
    // it.
    const char* part;
    std::size_t character = 0;

    // {"이름", 2} gives "캐릭터 2의 이름"; with character 0 the part stands alone.
    [[nodiscard]] std::string text() const
    {
        return character == 0 ? std::string(part) : "캐릭터 " + std::to_string(character) + "의 " + part;
    }
};

// The records of a list, read straight into its entries, as the file holds
// them. `count` was already checked against what the input holds. Returns
// false when the input ends first.
template <class Entry, std::size_t Size>
bool readEntries(ChunkReader& in, EntryList<Entry>& list, std::size_t count, std::size_t& done)
{
    // With no padding in an entry, `count` entries are one unbroken run of count * Size bytes.
    static_assert(sizeof(Entry) == Size);
    // Reserved first so that the advice below is given for the memory the entries will really
    // occupy.
    list.reserve(count);
    os::AdviseFilledSoon(list.data(), count * Size);
    AppendUnfilled(list, count);
    // Taken only after the list has grown, when data() covers all `count` entries.
    const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(list.data()), count * Size);
    // Counted in whole entries. On a short read the entries after `done` hold nothing from the
    // file, so the caller must fail the parse.
    done = in.readInto(bytes, Size) / Size;
    return done == count;
}

// On little-endian machines an item's bytes are its two fields as they
// stand; elsewhere each entry is decoded where it lies.
void decodeInPlace(EntryList<ItemEntry>& items)
{
    if constexpr (std::endian::native != std::endian::little) {
        for (ItemEntry& entry : items) {
            std::array<std::uint8_t, kItemEntrySize> b;
            std::memcpy(b.data(), &entry, kItemEntrySize);
            entry = {GetInt32(b.data()), GetInt32(b.data() + kInt32Size)};
        }
    } else {
        // The bytes were read straight over the struct, so Amount has to sit where the file has
        // it, right after ItemId.
        static_assert(offsetof(ItemEntry, Amount) == kInt32Size);
        (void)items;
    }
}

// Good for one run: the reader's position only moves forward and is not set back.
class Parser {
public:
    Parser(ChunkReader& in, std::string_view fileName, std::uint64_t layoutLimit)
        : m_in(in), m_fileName(fileName), m_layoutLimit(layoutLimit)
    {}

    ParseResult run()
    {
        ParseResult result;
        result.status = parse(result.game);
        if (result.status) {
            result.layoutSize = static_cast<std::size_t>(m_in.position());
        } else {
            // A refused parse hands back an empty model, not one filled up to the point of
            // failure.
            result.game = SaveGame{};
        }
        return result;
    }

private:
    // "where the data ended and what was expected there"; or the source's own
    // failure when it could not be read.
    Status endedBefore(std::uint64_t needed, const std::string& what) const
    {
        // Asked first, so that a read error is not reported as a file cut short.
        if (!m_in.sourceStatus()) {
            return m_in.sourceStatus();
        }
        // For a 100-byte file, 97 bytes are read and 3 are left when the 4-byte money is asked
        // for: the message gives 100 as the file's end.
        const std::uint64_t total = m_in.position() + m_in.remaining();
        return Status::failure(QuotedFileName(m_fileName) + ": 세이브 파일이 " + std::to_string(total) +
                               "바이트에서 끝납니다. " + std::to_string(m_in.position()) + "바이트 위치에 " +
                               WithParticle(what + "(" + std::to_string(needed) + "바이트)", Particle::SubjectIga) +
                               " 있어야 합니다. 파일이 잘렸거나 세이브 파일이 아닙니다.");
    }

    // The array's own length is the number of bytes read, so the sizes in SaveLayout.h set how far
    // each raw block reaches.
    template <std::size_t N>
    bool field(std::array<std::uint8_t, N>& out, Where where, Status& status)
    {
        if (m_in.readBytes(out)) {
            return true;
        }
        status = endedBefore(N, where.text());
        return false;
    }

    bool field(std::int32_t& out, Where where, Status& status)
    {
        if (m_in.readInt32(out)) {
            return true;
        }
        status = endedBefore(kInt32Size, where.text());
        return false;
    }

    // A positive count must fit in what the input can still give, and in the
    // layout limit, before anything is allocated for it.
    bool fits(std::int32_t count, std::size_t entrySize, const std::string& what, Status& status)
    {
        // Zero and negative counts become 0 here and pass both checks.
        const std::uint64_t n = EntryCount(count);
        // Dividing rounds down to whole entries: with 15 bytes left and 8-byte entries only one
        // fits, and a count of 2 is refused.
        if (n > m_in.remaining() / entrySize) {
            status = endedBefore(n * entrySize, what);
            return false;
        }
        // The position may already be past the limit, and the unsigned subtraction would then wrap
        // to a huge room.
        const std::uint64_t room = m_layoutLimit > m_in.position() ? m_layoutLimit - m_in.position() : 0;
        if (n * entrySize > room) {
            // The shift turns bytes into megabytes: a limit of 256 << 20 is shown as 256.
            status = Status::failure(QuotedFileName(m_fileName) + ": 파일이 너무 커서 세이브 파일로 읽을 수 없습니다(" +
                                     what + ", " + std::to_string(m_layoutLimit >> 20) + "MB 이상).");
            return false;
        }
        return true;
    }

    Status parse(SaveGame& game)
    {
        Status status;
        SaveHeader& h = game.Header;
        // The || chain reads in file order and stops at the first field that fails, leaving that
        // field's message in `status`.
        if (!field(h.RawLead, {"머리 부분"}, status) || !field(h.Money, {"소지금"}, status) ||
            !field(h.RawTail, {"머리 부분"}, status)) {
            return status;
        }
        // Items come first because their number decides where the character count lies: with 3
        // items it is at 405 + 24 = 429.
        if (!parseItems(game, status) || !parseCharacters(game, status)) {
            return status;
        }
        return Status::success();
    }

    bool parseItems(SaveGame& game, Status& status)
    {
        if (!field(game.ItemCount, {"아이템 수"}, status)) {
            return false;
        }
        const std::string what = "아이템 " + std::to_string(game.ItemCount) + "개";
        if (!fits(game.ItemCount, kItemEntrySize, what, status)) {
            return false;
        }
        const std::size_t n = EntryCount(game.ItemCount);
        std::size_t done = 0;
        // fits() relied on what the input was expected to give; the read itself can still come up
        // short.
        if (!readEntries<ItemEntry, kItemEntrySize>(m_in, game.Items, n, done)) {
            // Only the missing entries are named: 10 items with 7 read leave 24 bytes.
            status = endedBefore((n - done) * kItemEntrySize, what);
            return false;
        }
        decodeInPlace(game.Items);
        return true;
    }

    bool parseCharacters(SaveGame& game, Status& status)
    {
        // The || makes sure the count is read before the check and its message use it. The check
        // takes each record at its fixed 378 bytes; extra entries are checked record by record
        // later.
        if (!field(game.CharacterCount, {"캐릭터 수"}, status) ||
            !fits(game.CharacterCount, kCharacterFixedSize,
                  "캐릭터 " + std::to_string(game.CharacterCount) + "명의 기록", status)) {
            return false;
        }
        const std::size_t n = EntryCount(game.CharacterCount);
        game.Characters.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (!parseCharacter(game.Characters.emplace_back(), i + 1, status)) {
                return false;
            }
        }
        return true;
    }

    bool parseCharacter(CharacterRecord& c, std::size_t number, Status& status)
    {
        if (!field(c.RawBlock1, {"기록", number}, status) || !field(c.RawBlock2, {"기록", number}, status) ||
            !field(c.Name, {"이름", number}, status) || !field(c.RawBlock3, {"기록", number}, status)) {
            return false;
        }
        for (std::int32_t& value : c.Stats.Values) {
            if (!field(value, {"능력치", number}, status)) {
                return false;
            }
        }
        if (!field(c.ExtraCount, {"추가 항목 수", number}, status)) {
            return false;
        }
        // The part ends in a space so that the number can follow it: "캐릭터 2의 추가 항목 5개".
        const std::string what = Where{"추가 항목 ", number}.text() + std::to_string(c.ExtraCount) + "개";
        if (!fits(c.ExtraCount, kExtraEntrySize, what, status)) {
            return false;
        }
        // Extra entries are plain bytes on any machine.
        const std::size_t n = EntryCount(c.ExtraCount);
        std::size_t done = 0;
        if (!readEntries<ExtraEntry, kExtraEntrySize>(m_in, c.Extras, n, done)) {
            status = endedBefore((n - done) * kExtraEntrySize, what);
            return false;
        }
        return true;
    }

    ChunkReader& m_in;
    std::string_view m_fileName;
    std::uint64_t m_layoutLimit;
};

} // namespace

ParseResult ParseSaveStream(ChunkReader& in, std::string_view fileName, std::uint64_t layoutLimit)
{
    return Parser(in, fileName, layoutLimit).run();
}

// The bytes are already in memory, so no layout limit applies and counts are held only to the
// bytes that are left.
ParseResult ParseSaveGame(std::span<const std::uint8_t> bytes, std::string_view fileName)
{
    ChunkReader in(bytes);
    return Parser(in, fileName, std::numeric_limits<std::uint64_t>::max()).run();
}

} // namespace karben
