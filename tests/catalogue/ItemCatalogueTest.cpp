/*
 * Checks loading of the item name table and lookup of names by id, using tables of random bytes
 * with known names planted in them. A table is 26344 bytes long; its 136 name fields of 40 bytes
 * start at byte 232 and lie 192 bytes apart. The load tests write the table into a temporary game
 * folder and load it from there, while others hand bytes straight to ParseItemCatalogue. Because
 * the filler is random, a read at a wrong offset or past a name's end shows up as a wrong name.
 */
#include "catalogue/ItemCatalogue.h"

#include "support/SaveBytes.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace karben {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::TempGameDir;

// A whole table of random bytes in which item k is named "Item<k>", each name
// ended by a zero and followed by random bytes that must not show.
Bytes NamedTable(std::uint32_t seed)
{
    Bytes table = test::RandomBytes(test::kItemTableBytes, seed);
    for (std::size_t id = 0; id < 136; ++id) {
        const std::string name = "Item" + std::to_string(id);
        test::PutBytes(table, test::ItemNameOffset(id), name);
        // The longest name, Item135, takes 7 bytes, so its ending zero at index 7 lies well inside
        // the 40-byte field.
        table[test::ItemNameOffset(id) + name.size()] = 0;
    }
    return table;
}

TEST(ItemCatalogue, EveryIdReadsItsOwnRecord)
{
    TempGameDir dir;
    dir.writeFile("data/item.itm", NamedTable(7));

    ItemCatalogue catalogue;
    ASSERT_TRUE(LoadItemCatalogue(catalogue).ok);
    for (std::int64_t id = 0; id <= 135; ++id) {
        EXPECT_EQ(LookupItemName(catalogue, id), "Item" + std::to_string(id)) << "id " << id;
    }
}

// Offsets are written out as numbers so that they do not depend on ItemNameOffset, which
// NamedTable uses: 232 + 192 * 67 = 13096 and 232 + 192 * 135 = 26152.
TEST(ItemCatalogue, NamesSitAtTheirFileOffsets)
{
    struct Case {
        std::int64_t id;
        std::size_t offset;
        Bytes name; // 40 bytes as stored
        std::string expected;
    };
    Bytes forty(40);
    for (std::size_t i = 0; i < forty.size(); ++i) {
        // Fills the field to its last byte with no ending zero: a to z, then a to n. The lookup
        // has to stop at 40 by itself.
        forty[i] = static_cast<std::uint8_t>('a' + i % 26);
    }
    const std::string fortyText(forty.begin(), forty.end());
    Bytes korean = {0xC8, 0xAB, 0xB1, 0xE6, 0xB5, 0xBF}; // 홍길동
    korean.resize(40, 0);
    Bytes emptyName(40, 0);
    // A zero in the first byte ends the name, so this X must not show.
    emptyName[1] = 'X';

    const std::vector<Case> cases = {
        {0, 232, forty, fortyText},
        {1, 424, korean, "홍길동"},
        {67, 13096, emptyName, ""},
        {135, 26152, forty, fortyText},
    };
    Bytes table = test::RandomBytes(test::kItemTableBytes, 11);
    for (const Case& c : cases) {
        std::copy(c.name.begin(), c.name.end(), table.begin() + static_cast<std::ptrdiff_t>(c.offset));
    }
    // The byte after a full 40-byte name belongs to the rest of the record.
    table[232 + 40] = 'Z';
    table[26152 + 40] = 'Z';

    TempGameDir dir;
    dir.writeFile("data/item.itm", table);
    ItemCatalogue catalogue;
    ASSERT_TRUE(LoadItemCatalogue(catalogue).ok);
    for (const Case& c : cases) {
        EXPECT_EQ(LookupItemName(catalogue, c.id), c.expected) << "id " << c.id;
    }
}

// The cut at 232 + 192 * 5 + 3 = 1195 bytes keeps the names of ids 0 to 4 whole and leaves "Ite"
// of id 5. At 26343 bytes all names are complete, since the last field ends at 26192.
TEST(ItemCatalogue, AShortTableLoadsWithTheMissingNamesEmpty)
{
    struct Case {
        const char* label;
        std::size_t size;
    };
    const std::vector<Case> cases = {
        {"empty file", 0},
        {"leading block only", 232},
        {"inside the leading block", 100},
        {"name of id 5 cut after 3 bytes", 232 + 192 * 5 + 3},
        {"one byte short", 26343},
    };
    const Bytes whole = NamedTable(3);
    for (const Case& c : cases) {
        TempGameDir dir;
        dir.writeFile("data/item.itm", std::span(whole).first(c.size));
        ItemCatalogue catalogue;
        ASSERT_TRUE(LoadItemCatalogue(catalogue).ok) << c.label;
        for (std::size_t id = 0; id <= 135; ++id) {
            const std::size_t start = 232 + 192 * id;
            std::string expected;
            if (c.size >= start + 40) {
                expected = "Item" + std::to_string(id);
            } else if (c.size > start) {
                // substr stops at the name's own end, so a cut in the filler after the name still
                // expects the full name.
                expected = ("Item" + std::to_string(id)).substr(0, c.size - start);
            }
            EXPECT_EQ(LookupItemName(catalogue, static_cast<std::int64_t>(id)), expected) << c.label << ", id " << id;
        }
        EXPECT_TRUE(std::all_of(catalogue.Bytes.begin() + static_cast<std::ptrdiff_t>(c.size), catalogue.Bytes.end(),
                                [](std::uint8_t b) { return b == 0; }))
            << c.label << ": bytes past the end of the file must stay zero";
    }
}

// The extra 5000 bytes make the file 31344 long, and the catalogue must still equal the table
// alone.
TEST(ItemCatalogue, OnlyTheFirst26344BytesAreRead)
{
    Bytes table = NamedTable(5);
    const Bytes tail(5000, 'Q');
    const Bytes fileBytes = [&] {
        Bytes all = table;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    }();

    TempGameDir dir;
    dir.writeFile("data/item.itm", fileBytes);
    ItemCatalogue catalogue;
    ASSERT_TRUE(LoadItemCatalogue(catalogue).ok);
    EXPECT_TRUE(std::equal(catalogue.Bytes.begin(), catalogue.Bytes.end(), table.begin(), table.end()));
    EXPECT_EQ(LookupItemName(catalogue, 135), "Item135");
}

// On a file system that tells case apart, the load only works if it matches names without regard
// to case.
TEST(ItemCatalogue, FoundWhateverTheCaseOfFolderAndFile)
{
    TempGameDir dir;
    dir.writeFile("DATA/ITEM.ITM", NamedTable(9));
    ItemCatalogue catalogue;
    ASSERT_TRUE(LoadItemCatalogue(catalogue).ok);
    EXPECT_EQ(LookupItemName(catalogue, 42), "Item42");
}

// Starting from a filled catalogue shows the difference between one left alone and one emptied by
// the failed load.
TEST(ItemCatalogue, AFailedLoadLeavesTheCatalogueAsItWas)
{
    const Bytes before = NamedTable(13);
    const ItemCatalogue loaded = ParseItemCatalogue(before);

    struct Case {
        const char* label;
        void (*prepare)(const TempGameDir&);
    };
    const std::vector<Case> cases = {
        {"no data folder", [](const TempGameDir&) {}},
        {"no item.itm", [](const TempGameDir& d) { fs::create_directories(d.path() / "data"); }},
        {"item.itm is a folder", [](const TempGameDir& d) { fs::create_directories(d.path() / "data/item.itm"); }},
    };
    for (const Case& c : cases) {
        TempGameDir dir;
        c.prepare(dir);
        ItemCatalogue catalogue = loaded;
        const Status status = LoadItemCatalogue(catalogue);
        EXPECT_FALSE(status.ok) << c.label;
        EXPECT_NE(status.message.find("item.itm"), std::string::npos) << c.label << ": " << status.message;
        EXPECT_EQ(catalogue.Bytes, loaded.Bytes) << c.label;
        // Asks for a regular file and not for mere existence, because one case has a folder of
        // that name.
        EXPECT_FALSE(fs::is_regular_file(dir.path() / "data/item.itm"))
            << c.label << ": loading must not create the table";
    }
}

// The first 1000 bytes stay and the other 25344 become zero, the same result as loading a short
// file.
TEST(ItemCatalogue, ParseCopiesAPrefixAndZeroesTheRest)
{
    const Bytes some = test::RandomBytes(1000, 21);
    const ItemCatalogue catalogue = ParseItemCatalogue(some);
    EXPECT_TRUE(std::equal(some.begin(), some.end(), catalogue.Bytes.begin()));
    EXPECT_TRUE(
        std::all_of(catalogue.Bytes.begin() + 1000, catalogue.Bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(LookupItemName, RefusesIdsOutside0To135)
{
    const ItemCatalogue catalogue = ParseItemCatalogue(NamedTable(17));
    // The 64-bit limits catch a lookup that narrows the id: the lowest Int64 cut to 32 bits is 0,
    // which is a valid id. A refused id gives nullopt, unlike an empty name, which gives an empty
    // string.
    const std::vector<std::int64_t> outside = {-1,
                                               136,
                                               137,
                                               1000,
                                               std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max(),
                                               std::numeric_limits<std::int64_t>::min(),
                                               std::numeric_limits<std::int64_t>::max()};
    for (const std::int64_t id : outside) {
        EXPECT_EQ(LookupItemName(catalogue, id), std::nullopt) << "id " << id;
    }
    EXPECT_EQ(LookupItemName(catalogue, 0), "Item0");
    EXPECT_EQ(LookupItemName(catalogue, 135), "Item135");
}

// A game folder other than the current one: the table is found there (its
// name matched as the game spells it), and a refusal names that folder.
TEST(ItemCatalogue, ReadsTheTableOfAGivenFolder)
{
    TempGameDir current; // holds no table
    TempGameDir other;   // the current directory now; left again below
    other.writeFile("Data/Item.ITM", NamedTable(3));
    // Making other also made it current. Leaving it for the folder without a table proves that the
    // load follows its argument and not the current directory.
    fs::current_path(current.path());

    ItemCatalogue catalogue;
    ASSERT_TRUE(LoadItemCatalogue(catalogue, other.path()).ok);
    EXPECT_EQ(LookupItemName(catalogue, 5), "Item5");

    // catalogue still holds the first load here, so the refusal is checked against real contents.
    fs::remove_all(other.path() / "Data");
    const ItemCatalogue before = catalogue;
    const Status missing = LoadItemCatalogue(catalogue, other.path());
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find(other.path().string()), std::string::npos) << missing.message;
    EXPECT_EQ(catalogue.Bytes, before.Bytes);
}

} // namespace
} // namespace karben
