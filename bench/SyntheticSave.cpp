/*
 * Builds invented saves for the benchmarks and puts bytes on disk. ShapeOfAbout turns a size into
 * counts, MakeSave fills a model with those counts, and WriteBytes stores bytes the caller has
 * serialized. Nothing is random, so equal shapes give equal saves.
 */
#include "SyntheticSave.h"

#include "catalogue/ItemCatalogue.h"
#include "tools/Cp949.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>
#include <string>

namespace karben::bench {

namespace {

using namespace layout;

constexpr std::array<const char*, 5> kNames = {"아린", "도윤", "세라", "강토", "미르"};

template <std::size_t N>
void fillPattern(std::array<std::uint8_t, N>& bytes, unsigned seed)
{
    // The factor 31 is odd, so the values repeat only after 256 bytes.
    for (std::size_t k = 0; k < N; ++k) {
        bytes[k] = static_cast<std::uint8_t>((k * 31 + seed * 7 + 5) & 0xFF);
    }
}

} // namespace

SaveShape ShapeOfAbout(std::size_t bytes)
{
    SaveShape shape;
    shape.characters = bytes >= 4 * kSmallestFileSize + 5 * kCharacterFixedSize ? 5 : 1;
    const std::size_t fixed = kSmallestFileSize + static_cast<std::size_t>(shape.characters) * kCharacterFixedSize;
    // Only the one-character case can end here: the bound for five lies above their fixed size.
    if (bytes <= fixed) {
        return shape;
    }
    const std::size_t rest = bytes - fixed;
    // Half the rest, rounded down. What the rounding leaves goes to the extras.
    shape.items = static_cast<std::int32_t>(rest / 2 / kItemEntrySize);
    const std::size_t left = rest - static_cast<std::size_t>(shape.items) * kItemEntrySize;
    // Also rounded down: room for 23 entries among 5 characters gives 4 each.
    shape.extrasPerCharacter =
        static_cast<std::int32_t>(left / kExtraEntrySize / static_cast<std::size_t>(shape.characters));
    return shape;
}

SaveGame MakeSave(const SaveShape& shape)
{
    SaveGame game;
    fillPattern(game.Header.RawLead, 1);
    fillPattern(game.Header.RawTail, 2);
    game.Header.Money = 987654;
    game.ItemCount = shape.items;
    // A negative count would turn into a huge size without the max.
    game.Items.resize(static_cast<std::size_t>(std::max(shape.items, 0)));
    const int ids = static_cast<int>(kItemDefCount);
    for (std::size_t k = 0; k < game.Items.size(); ++k) {
        // Keeps the products below small enough for int.
        const int n = static_cast<int>(k % 100000);
        // Amounts run from 1 to 40: n = 10 gives 1 + 130 % 40 = 11.
        game.Items[k] = {(n * 7 + 3) % ids, 1 + (n * 13) % 40};
    }
    game.CharacterCount = shape.characters;
    game.Characters.resize(static_cast<std::size_t>(std::max(shape.characters, 0)));
    for (std::size_t i = 0; i < game.Characters.size(); ++i) {
        CharacterRecord& c = game.Characters[i];
        // Steps of four keep the three block seeds apart from other characters' and from the
        // header's 1 and 2.
        const auto seed = static_cast<unsigned>(i * 4 + 3);
        fillPattern(c.RawBlock1, seed);
        fillPattern(c.RawBlock2, seed + 1);
        fillPattern(c.RawBlock3, seed + 2);
        const std::string name = demo::EncodeCp949(kNames[i % kNames.size()]).value_or("hero");
        std::copy_n(name.begin(), std::min(name.size(), c.Name.size() - 1), c.Name.begin());
        for (std::size_t v = 0; v < c.Stats.Values.size(); ++v) {
            c.Stats.Values[v] = static_cast<std::int32_t>(100 * (i + 1) + 17 * v);
        }
        c.ExtraCount = shape.extrasPerCharacter;
        c.Extras.resize(static_cast<std::size_t>(std::max(shape.extrasPerCharacter, 0)));
        for (std::size_t e = 0; e < c.Extras.size(); ++e) {
            // The cast wraps: 301 becomes 45.
            c.Extras[e].Bytes.fill(static_cast<std::uint8_t>(e + i));
        }
    }
    return game;
}

void WriteBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the one test below catches failures to open, write and flush.
    out.close();
    if (!out) {
        throw std::runtime_error(file.string() + ": cannot write the bench file");
    }
}

} // namespace karben::bench
