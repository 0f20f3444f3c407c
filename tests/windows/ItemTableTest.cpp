/*
 * Loads the item table through the library from a folder whose names are spelled in different
 * letter cases, then checks the raw bytes, three decoded names and the untouched file. The fixture
 * is random bytes overlaid with control characters and Korean names, written before
 * LoadItemCatalogue looks in the current directory.
 */
#include "catalogue/ItemCatalogue.h"

#include "support/SaveBytes.h"
#include "windows/WinGameDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace karben {
namespace {

using test::Bytes;
using test::WinGameDir;

struct TableSpelling {
    const wchar_t* folder;
    const wchar_t* file;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter; otherwise
// it would print the struct's raw bytes.
void PrintTo(const TableSpelling& spelling, std::ostream* out)
{
    for (const wchar_t* c = spelling.file; *c != L'\0'; ++c) {
        *out << static_cast<char>(*c); // the names here are ASCII
    }
}

class ItemTableSpelledOnDisk : public ::testing::TestWithParam<TableSpelling> {};

// "data\item.itm" is handed to Windows as it stands, whatever case the game
// folder uses; the table comes in byte for byte and is never written.
TEST_P(ItemTableSpelledOnDisk, LoadsWholeThroughTheGamesName)
{
    const TableSpelling spelling = GetParam();
    WinGameDir dir;
    Bytes table = test::RandomBytes(test::kItemTableBytes + 10, 136); // 10 bytes past the table are ignored
    test::PutBytes(table, 0, "\r\n\x1a\n");
    // The length 6 is needed because of the embedded zero: built from the literal alone, the
    // string would stop after B0 A1. The lookup must end at that zero, while CR, LF and Ctrl-Z
    // behind it must still load unchanged.
    test::PutBytes(table, test::ItemNameOffset(0), std::string("\xB0\xA1\0\r\n\x1a", 6));
    test::PutBytes(table, test::ItemNameOffset(1), std::string("\xC8\xAB\xB1\xE6\xB5\xBF\0", 7));
    std::string twentyGa;
    for (int i = 0; i < 20; ++i) {
        twentyGa += "\xB0\xA1";
    }
    // 20 syllables of two bytes make 40 bytes, with no zero put after them; the lookup must still
    // give exactly 20.
    test::PutBytes(table, test::ItemNameOffset(135), twentyGa);
    dir.makeFolder(spelling.folder);
    dir.writeFile(spelling.file, table);

    ItemCatalogue catalogue;
    const Status status = LoadItemCatalogue(catalogue);
    ASSERT_TRUE(status.ok) << status.message;
    // The range is that of the catalogue, so the 10 extra bytes at the end of the fixture are not
    // compared.
    EXPECT_TRUE(std::equal(catalogue.Bytes.begin(), catalogue.Bytes.end(), table.begin()));

    std::string expected135;
    for (int i = 0; i < 20; ++i) {
        expected135 += "가";
    }
    EXPECT_EQ(LookupItemName(catalogue, 0), "가");
    EXPECT_EQ(LookupItemName(catalogue, 1), "홍길동");
    EXPECT_EQ(LookupItemName(catalogue, 135), expected135);
    EXPECT_EQ(dir.readFile(spelling.file), table);
}

INSTANTIATE_TEST_SUITE_P(Spellings, ItemTableSpelledOnDisk,
                         ::testing::Values(TableSpelling{L"data", L"data\\item.itm"},
                                           TableSpelling{L"DATA", L"DATA\\ITEM.ITM"},
                                           TableSpelling{L"Data", L"Data\\Item.itm"}));

} // namespace
} // namespace karben
