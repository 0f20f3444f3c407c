// Writes the seed corpora kept in tests/fuzz/corpus. Run once by hand when a
// seed should change, then commit the files:
//   fuzz_make_seeds tests/fuzz/corpus
// Fixed random seeds, so the same files come out every time.

#include "support/SaveBytes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace karben::test;

void writeFile(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void writeSaves(const fs::path& dir)
{
    writeFile(dir / "no-items-no-characters", BuildSave({0, 0, {}}, 1));
    writeFile(dir / "two-items-one-character-three-extras", BuildSave({2, 1, {3}}, 2));
    writeFile(dir / "negative-item-count-two-characters", BuildSave({-1, 2, {0, -5}}, 3));

    // Bytes after the layout belong to the game and are not part of it.
    Bytes trailing = BuildSave({1, 0, {}}, 4);
    const Bytes tail = RandomBytes(20, 5);
    trailing.insert(trailing.end(), tail.begin(), tail.end());
    writeFile(dir / "one-item-twenty-bytes-after", trailing);
}

void writeItemTables(const fs::path& dir)
{
    writeFile(dir / "leading-block-only", RandomBytes(232, 6));

    // Random record bytes; each name ends where a zero is put, as in the game's table.
    Bytes names = RandomBytes(ItemNameOffset(6), 7);
    auto putName = [&](std::size_t id, std::string_view name) {
        PutBytes(names, ItemNameOffset(id), name);
        if (name.size() < 40) {
            names[ItemNameOffset(id) + name.size()] = 0;
        }
    };
    putName(0, "Short Sword");
    putName(1, "\xB0\xA1\x81\x41");   // 가갂 in the Korean code page
    putName(2, std::string(40, 'A')); // no zero: all forty bytes
    putName(3, "");                   // empty name
    putName(4,
            "\xC9\xA1\xFF\x80"
            "x");                              // bytes the code page has no character for
    putName(5, std::string(39, 'B') + "\xB0"); // ends in half a character
    writeFile(dir / "six-names", names);

    // The file ends inside a name, after the first byte of a character.
    Bytes cut = RandomBytes(ItemNameOffset(1), 8);
    const std::string_view cutName = "\xB0\xA1\xB3\xAA\xB0"; // 가나 and a lead byte
    cut.insert(cut.end(), cutName.begin(), cutName.end());
    writeFile(dir / "ends-inside-a-name", cut);
}

void writeNumberTexts(const fs::path& dir)
{
    const std::vector<std::string_view> texts = {
        "",           "   42   ",    "1 000",         "12abc",       "abc",  "-7",         "+7",
        "2.5",        "3.5",         "-2.5",          "0.5",         "1.5",  "1,234",      "1.5E2",
        "2d2",        "&H10",        "&HFFFF",        "&H10000",     "&O17", "2147483647", "2147483647.5",
        "2147483648", "-2147483648", "-2147483648.5", "-2147483649", "1E10",
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "row-%02zu", i + 1);
        const std::string_view text = texts[i];
        writeFile(dir / name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    writeSaves(root / "save_reader");
    writeItemTables(root / "item_table");
    writeNumberTexts(root / "number_text");
    return 0;
}
