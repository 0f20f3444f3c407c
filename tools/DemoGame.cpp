/*
 * Fills a folder with an item table and four save files whose contents come only from fixed lists
 * and arithmetic. WriteDemoGame makes the folders, builds the whole table in memory and writes it,
 * then turns each SlotPlan into a SaveGame, serializes that and writes it beside the data folder.
 * Names go through putName, and the bytes without a meaning here come from pattern. Each of these
 * steps hands back a Status; the first failure ends the run, and files written before it stay.
 */
#include "tools/DemoGame.h"

#include "catalogue/ItemCatalogue.h"
#include "savedata/SaveFormat.h"
#include "savedata/SaveSlot.h"
#include "tools/Cp949.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace karben::demo {

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// 8 x 17 = 136 invented names, one per item id.
constexpr std::array<const char*, 8> kMaterials = {"낡은", "무쇠", "강철", "은빛", "황금", "수정", "용의", "전설의"};
constexpr std::array<const char*, 17> kKinds = {"단검", "장검",   "도끼",     "창",   "활",   "지팡이",
                                                "방패", "투구",   "갑옷",     "장화", "반지", "목걸이",
                                                "물약", "해독제", "두루마리", "열쇠", "부적"};
// itemTable indexes both lists by division and remainder, so the last id, 135, must land on 7 and
// 16, the last entry of each.
static_assert(kMaterials.size() * kKinds.size() == kItemDefCount);

constexpr std::array<const char*, 7> kHeroes = {"아린", "도윤", "세라", "강토", "미르", "하늘", "바람"};

// Stand-ins for the bytes the editor carries without reading: a fixed
// pattern, different per seed, so a round trip that loses them shows.
template <std::size_t N>
std::array<std::uint8_t, N> pattern(unsigned seed)
{
    std::array<std::uint8_t, N> bytes{};
    for (std::size_t k = 0; k < N; ++k) {
        // Seed 1 starts 112, 149, 186. Both multipliers are odd, so values repeat only after 256
        // steps of k or of the seed.
        bytes[k] = static_cast<std::uint8_t>((k * 37 + seed * 101 + 11) & 0xFF);
    }
    return bytes;
}

Status putName(std::span<std::uint8_t> field, const std::string& utf8)
{
    const std::optional<std::string> encoded = EncodeCp949(utf8);
    // The limit counts encoded bytes, not characters: "전설의 두루마리" takes 15, two per syllable and
    // one for the space. A name may fill the field exactly, and then no zero follows it.
    if (!encoded || encoded->size() > field.size()) {
        return Status::failure("데모 이름을 CP949로 바꿀 수 없습니다: " + utf8);
    }
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    std::copy(encoded->begin(), encoded->end(), field.begin());
    return Status::success();
}

Status writeBytes(const fs::path& file, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the check below also catches a write that fails
    // only then, as well as a file that never opened.
    out.close();
    if (!out) {
        return Status::failure(file.string() + ": 파일을 쓸 수 없습니다");
    }
    return Status::success();
}

Status itemTable(Bytes& table)
{
    table.assign(kItemCatalogueSize, 0);
    const auto lead = pattern<kLeadingBlockSize>(1);
    std::copy(lead.begin(), lead.end(), table.begin());
    for (std::size_t id = 0; id < kItemDefCount; ++id) {
        const std::size_t start = kLeadingBlockSize + id * kItemDefSize;
        // Id 29 gives 29 / 17 = 1 and 29 % 17 = 12, hence "무쇠 물약".
        const std::string name = std::string(kMaterials[id / kKinds.size()]) + " " + kKinds[id % kKinds.size()];
        std::span<std::uint8_t> record(table.data() + start, kItemDefSize);
        if (Status named = putName(record.first(kItemDefNameSize), name); !named) {
            return named;
        }
        // Items use seeds 2 to 137, since 1 belongs to the leading block.
        const auto other = pattern<kItemDefSize - kItemDefNameSize>(static_cast<unsigned>(id) + 2);
        std::copy(other.begin(), other.end(), record.begin() + kItemDefNameSize);
    }
    return Status::success();
}

struct SlotPlan {
    int slot = 0;
    std::int32_t money = 0;
    int characters = 0;
    std::vector<ItemEntry> items;
};

Status buildSave(const SlotPlan& plan, SaveGame& game)
{
    game = SaveGame{};
    game.Header.RawLead = pattern<layout::kRawLeadSize>(static_cast<unsigned>(plan.slot) * 10);
    game.Header.RawTail = pattern<layout::kRawTailSize>(static_cast<unsigned>(plan.slot) * 10 + 1);
    game.Header.Money = plan.money;
    game.ItemCount = static_cast<std::int32_t>(plan.items.size());
    game.Items.assign(plan.items.begin(), plan.items.end());
    // Must equal the number of records the loop pushes; after a failed name, `game` is left half
    // filled.
    game.CharacterCount = plan.characters;
    for (int i = 0; i < plan.characters; ++i) {
        CharacterRecord character;
        // Each character uses seed + 1 to seed + 5, so steps of five keep neighbours apart: in
        // slot 2 the second one has 206 to 210.
        const auto seed = static_cast<unsigned>(plan.slot * 100 + i * 5);
        character.RawBlock1 = pattern<layout::kRawBlock1Size>(seed + 1);
        character.RawBlock2 = pattern<layout::kRawBlock2Size>(seed + 2);
        character.RawBlock3 = pattern<layout::kRawBlock3Size>(seed + 3);
        if (Status named = putName(character.Name, kHeroes[static_cast<std::size_t>(i) % kHeroes.size()]); !named) {
            return named;
        }
        const std::int32_t level = 3 + 2 * i + plan.slot;
        // The first value stays 20 below the second at any level: 128 and 148 at level 4.
        character.Stats.Values = {80 + 12 * level,
                                  100 + 12 * level,
                                  20 + 3 * level,
                                  30 + 3 * level,
                                  10 * level,
                                  12 * level,
                                  250 * level * level,
                                  5 + level,
                                  4 + level,
                                  6 + level / 2,
                                  7,
                                  -1,
                                  0x12345};
        // One character in each slot carries extra entries.
        if (i == 0) {
            character.ExtraCount = 2;
            character.Extras.resize(2);
            character.Extras[0].Bytes = pattern<layout::kExtraEntrySize>(seed + 4);
            character.Extras[1].Bytes = pattern<layout::kExtraEntrySize>(seed + 5);
        }
        game.Characters.push_back(std::move(character));
    }
    return Status::success();
}

std::vector<ItemEntry> manyItems(int count)
{
    std::vector<ItemEntry> items;
    for (int k = 0; k < count; ++k) {
        // 7 and 136 share no factor, so no id repeats within 136 entries. For k = 19 the entry is
        // id 0 with 1 + 247 % 40 = 8.
        items.push_back({(k * 7 + 3) % static_cast<int>(kItemDefCount), 1 + (k * 13) % 40});
    }
    return items;
}

} // namespace

Status WriteDemoGame(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder / "data", error);
    if (error) {
        return Status::failure((folder / "data").string() + ": 폴더를 만들 수 없습니다 (" + error.message() + ")");
    }

    Bytes table;
    if (Status made = itemTable(table); !made) {
        return made;
    }
    if (Status written = writeBytes(folder / "data" / "item.itm", table); !written) {
        return written;
    }

    // The plans cover an empty item list, a long one, and one to seven characters. Id 200 lies
    // past the table's last, 135.
    const std::vector<SlotPlan> plans = {
        {1, 1500, 3, {{0, 1}, {12, 5}, {29, 2}, {63, 1}}},
        {2, 987654, 5, manyItems(24)},
        {3, 30, 1, {}},
        {5, 77, 7, {{200, 1}, {17, 3}, {135, 9}}},
    };
    for (const SlotPlan& plan : plans) {
        SaveGame game;
        if (Status built = buildSave(plan, game); !built) {
            return built;
        }
        const std::string name = SlotFileName(plan.slot);
        const Bytes bytes = SerializeSaveGame(game);
        if (Status written = writeBytes(folder / name, bytes); !written) {
            return written;
        }
    }
    // Slots left over from an earlier run would otherwise fill these gaps; a file that does not
    // exist is no error here.
    for (const int missing : {4, 6}) {
        fs::remove(folder / SlotFileName(missing), error);
    }
    return Status::success();
}

} // namespace karben::demo
