#include "savedata/ByteCursor.h"
#include "savedata/SaveGame.h"

#include <string>

namespace karben {

namespace {

using namespace layout;

class Parser {
public:
    Parser(std::span<const std::uint8_t> bytes, std::string_view fileName) : m_in(bytes), m_fileName(fileName) {}

    ParseResult run()
    {
        ParseResult result;
        result.status = parse(result.game);
        if (result.status) {
            result.layoutSize = m_in.position();
        } else {
            result.game = SaveGame{};
        }
        return result;
    }

private:
    // "where the data ended and what was expected there"
    Status endedBefore(std::size_t needed, const std::string& what) const
    {
        return Status::failure(std::string(m_fileName) + ": 세이브 파일이 " + std::to_string(total()) +
                               "바이트에서 끝납니다. " + std::to_string(m_in.position()) + "바이트 위치에 " + what +
                               "(" + std::to_string(needed) +
                               "바이트)가 있어야 합니다. 파일이 잘렸거나 세이브 파일이 아닙니다.");
    }

    std::size_t total() const { return m_in.position() + m_in.remaining(); }

    template <std::size_t N>
    bool field(std::array<std::uint8_t, N>& out, const char* what, Status& status)
    {
        if (m_in.readBytes(out)) {
            return true;
        }
        status = endedBefore(N, what);
        return false;
    }

    bool field(std::int32_t& out, const char* what, Status& status)
    {
        if (m_in.readInt32(out)) {
            return true;
        }
        status = endedBefore(4, what);
        return false;
    }

    // A positive count must fit in what is left before anything is allocated.
    bool fits(std::int32_t count, std::size_t entrySize, const std::string& what, Status& status)
    {
        if (count <= 0) {
            return true;
        }
        std::size_t n = static_cast<std::size_t>(count);
        if (n <= m_in.remaining() / entrySize) {
            return true;
        }
        status = endedBefore(n * entrySize, what);
        return false;
    }

    Status parse(SaveGame& game)
    {
        Status status;
        SaveHeader& h = game.Header;
        if (!field(h.RawLead, "머리 부분", status) || !field(h.Money, "소지금", status) ||
            !field(h.RawTail, "머리 부분", status) || !field(game.ItemCount, "아이템 수", status)) {
            return status;
        }

        if (!fits(game.ItemCount, kItemEntrySize, "아이템 " + std::to_string(game.ItemCount) + "개", status)) {
            return status;
        }
        if (game.ItemCount > 0) {
            game.Items.resize(static_cast<std::size_t>(game.ItemCount));
            for (ItemEntry& item : game.Items) {
                // Cannot fail: the count was checked against the bytes left.
                (void)m_in.readInt32(item.ItemId);
                (void)m_in.readInt32(item.Amount);
            }
        }

        if (!field(game.CharacterCount, "캐릭터 수", status)) {
            return status;
        }
        if (!fits(game.CharacterCount, kCharacterFixedSize,
                  "캐릭터 " + std::to_string(game.CharacterCount) + "명의 기록", status)) {
            return status;
        }
        if (game.CharacterCount > 0) {
            game.Characters.resize(static_cast<std::size_t>(game.CharacterCount));
        }

        for (std::size_t i = 0; i < game.Characters.size(); ++i) {
            CharacterRecord& c = game.Characters[i];
            const std::string who = "캐릭터 " + std::to_string(i + 1) + "의 ";
            if (!field(c.RawBlock1, (who + "기록").c_str(), status) ||
                !field(c.RawBlock2, (who + "기록").c_str(), status) || !field(c.Name, (who + "이름").c_str(), status) ||
                !field(c.RawBlock3, (who + "기록").c_str(), status)) {
                return status;
            }
            for (std::int32_t& value : c.Stats.Values) {
                if (!field(value, (who + "능력치").c_str(), status)) {
                    return status;
                }
            }
            if (!field(c.ExtraCount, (who + "추가 항목 수").c_str(), status)) {
                return status;
            }
            if (!fits(c.ExtraCount, kExtraEntrySize, who + "추가 항목 " + std::to_string(c.ExtraCount) + "개",
                      status)) {
                return status;
            }
            if (c.ExtraCount > 0) {
                c.Extras.resize(static_cast<std::size_t>(c.ExtraCount));
                for (ExtraEntry& extra : c.Extras) {
                    (void)m_in.readBytes(extra.Bytes);
                }
            }
        }
        return Status::success();
    }

    ByteReader m_in;
    std::string_view m_fileName;
};

} // namespace

ParseResult ParseSaveGame(std::span<const std::uint8_t> bytes, std::string_view fileName)
{
    return Parser(bytes, fileName).run();
}

bool SameShape(std::span<const std::uint8_t> bytes, const SaveGame& game)
{
    // Walks the counts only: nothing is copied or allocated.
    using namespace layout;
    auto countAt = [&](std::size_t offset, std::int32_t& out) {
        if (offset > bytes.size() || bytes.size() - offset < kInt32Size) {
            return false;
        }
        ByteReader reader(bytes.subspan(offset, kInt32Size));
        return reader.readInt32(out);
    };
    auto positive = [](std::int32_t n) { return n > 0 ? static_cast<std::size_t>(n) : std::size_t{0}; };

    std::int32_t count = 0;
    if (!countAt(kItemCountOffset, count) || count != game.ItemCount) {
        return false;
    }
    std::size_t offset = kItemListOffset + kItemEntrySize * positive(count);
    if (!countAt(offset, count) || count != game.CharacterCount) {
        return false;
    }
    offset += kInt32Size;
    for (const CharacterRecord& c : game.Characters) {
        if (!countAt(offset + kExtraCountOffset, count) || count != c.ExtraCount) {
            return false;
        }
        offset += kCharacterFixedSize + kExtraEntrySize * positive(count);
    }
    return offset <= bytes.size();
}

} // namespace karben
