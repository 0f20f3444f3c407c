/*
 * Checks on a real Windows folder which directory entries FileExists accepts. A row of a table
 * describes what lies on disk and the name the program asks for; the test builds it in a new
 * WinGameDir and compares the answer. The names asked for are relative, so they resolve only
 * because WinGameDir has made its folder the current directory. One test varies attributes and
 * entry kinds, the other varies letter case between disk and request.
 */
#include "fileio/FileExists.h"

#include "windows/WinGameDir.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace karben {
namespace {

using test::WinGameDir;

// Zero stands for "leave the entry as it was created": the loop then skips setAttributes
// altogether.
constexpr DWORD kNoAttributes = 0;

struct Entry {
    std::wstring name; // as created on disk
    bool folder = false;
    DWORD attributes = kNoAttributes; // set after creating
};

struct ExistsCase {
    const char* label;
    std::vector<Entry> entries; // created in order, folders before what is in them
    const char* asked;          // as the program asks for it
    bool expected;
};

// The attribute filter of the directory search, with real Windows attributes.
TEST(FileExistsOnWindows, LeavesOutHiddenSystemAndFolderEntries)
{
    const std::vector<ExistsCase> cases = {
        {"plain file", {{L"Save.001"}}, "Save.001", true},
        {"read-only file", {{L"Save.001", false, FILE_ATTRIBUTE_READONLY}}, "Save.001", true},
        {"archive file", {{L"Save.001", false, FILE_ATTRIBUTE_ARCHIVE}}, "Save.001", true},
        {"read-only archive file",
         {{L"Save.001", false, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE}},
         "Save.001",
         true},
        {"hidden file", {{L"Save.001", false, FILE_ATTRIBUTE_HIDDEN}}, "Save.001", false},
        {"system file", {{L"Save.001", false, FILE_ATTRIBUTE_SYSTEM}}, "Save.001", false},
        {"hidden system file",
         {{L"Save.001", false, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}},
         "Save.001",
         false},
        {"hidden read-only file",
         {{L"Save.001", false, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY}},
         "Save.001",
         false},
        {"folder of that name", {{L"Save.001", true}}, "Save.001", false},
        {"missing file", {{L"Save.002"}}, "Save.001", false},
        {"empty folder", {}, "Save.001", false},
        {"item table", {{L"data", true}, {L"data\\item.itm"}}, "data\\item.itm", true},
        {"read-only item table",
         {{L"data", true}, {L"data\\item.itm", false, FILE_ATTRIBUTE_READONLY}},
         "data\\item.itm",
         true},
        {"hidden item table",
         {{L"data", true}, {L"data\\item.itm", false, FILE_ATTRIBUTE_HIDDEN}},
         "data\\item.itm",
         false},
        {"system item table",
         {{L"data", true}, {L"data\\item.itm", false, FILE_ATTRIBUTE_SYSTEM}},
         "data\\item.itm",
         false},
        // Only the last part is filtered; a hidden game folder still holds the table.
        {"item table in a hidden folder",
         {{L"data", true, FILE_ATTRIBUTE_HIDDEN}, {L"data\\item.itm"}},
         "data\\item.itm",
         true},
        {"item.itm is a folder", {{L"data", true}, {L"data\\item.itm", true}}, "data\\item.itm", false},
        {"no data folder", {{L"item.itm"}}, "data\\item.itm", false},
        {"data is a file", {{L"data"}}, "data\\item.itm", false},
    };
    for (const ExistsCase& c : cases) {
        // Declared inside the loop so that a row starts with an empty folder. The destructor
        // restores the old current directory before the next row builds its own.
        WinGameDir dir;
        for (const Entry& entry : c.entries) {
            if (entry.folder) {
                dir.makeFolder(entry.name);
            } else {
                // The contents do not matter here; the rows differ in names, kinds and attributes.
                dir.writeFile(entry.name, std::vector<std::uint8_t>{1, 2, 3});
            }
            if (entry.attributes != kNoAttributes) {
                // The hidden folder row passes 0x2 | 0x10 = 0x12. The check inside setAttributes
                // looks at hidden, system and read-only, so the directory bit takes no part in it.
                dir.setAttributes(entry.name, entry.attributes | (entry.folder ? FILE_ATTRIBUTE_DIRECTORY : 0));
            }
        }
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the label
        // tells which row failed.
        EXPECT_EQ(FileExists(c.asked), c.expected) << c.label;
    }
}

struct CaseSpelling {
    const char* label;
    std::wstring folder; // empty: none
    std::wstring file;
    const char* asked;
};

TEST(FileExistsOnWindows, MatchesNamesInOtherLetterCase)
{
    const std::vector<CaseSpelling> cases = {
        {"upper-case save", L"", L"SAVE.001", "Save.001"},
        {"lower-case save", L"", L"save.001", "Save.001"},
        {"upper-case table and folder", L"DATA", L"DATA\\ITEM.ITM", "data\\item.itm"},
        {"mixed-case table", L"Data", L"Data\\Item.Itm", "data\\item.itm"},
    };
    for (const CaseSpelling& c : cases) {
        WinGameDir dir;
        // An empty name must not reach makeFolder: it would name the game folder itself, which
        // already exists, and creating it again throws.
        if (!c.folder.empty()) {
            dir.makeFolder(c.folder);
        }
        dir.writeFile(c.file, std::vector<std::uint8_t>{1});
        EXPECT_TRUE(FileExists(c.asked)) << c.label;
    }
}

} // namespace
} // namespace karben
