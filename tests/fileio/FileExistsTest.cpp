/*
 * Checks how a game-style name, with backslashes and any letter case, is matched to what lies on
 * disk. The tests build a small tree in a TempGameDir and then ask FileExists, ResolveGamePath or
 * WhyNotAFile about a bare name. No folder is passed to these calls, so a TempGameDir must be
 * alive when they run. The ResolveGamePath tests are built only off Windows, since there the
 * lookup itself has to settle letter case.
 */
#include "fileio/FileExists.h"
#include "fileio/GamePath.h"

#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace karben {
namespace {

namespace fs = std::filesystem;
using test::TempGameDir;

// The content doesn't matter to a lookup; it is non-empty so that zero-length files are left to
// EmptyFilesCount.
const test::Bytes kSomeBytes = {1, 2, 3};

// One tree and one question. The files and folders use "/" because they are made directly on disk,
// while the name goes through the lookup.
struct ExistsCase {
    const char* label;
    std::vector<std::string> files;   // created under the game folder ("/" separated)
    std::vector<std::string> folders; // created under the game folder
    std::string name;                 // as the program asks for it
    bool expected;
};

// Each row varies one thing about the tree. With "data\\item.itm", the lookup must match both
// parts without regard to case, the first must be a folder and the last a file: a file called
// "data" or a folder called "item.itm" gives false.
TEST(FileExists, FindsFilesTheWayWindowsWould)
{
    const std::vector<ExistsCase> cases = {
        {"plain file", {"Save.001"}, {}, "Save.001", true},
        {"missing file", {"Save.002"}, {}, "Save.001", false},
        {"empty folder", {}, {}, "Save.001", false},
        {"folder of that name", {}, {"Save.001"}, "Save.001", false},
        {"upper-case file", {"SAVE.001"}, {}, "Save.001", true},
        {"lower-case file", {"save.001"}, {}, "Save.001", true},
        {"item table", {"data/item.itm"}, {}, "data\\item.itm", true},
        {"item table, every part upper-case", {"DATA/ITEM.ITM"}, {}, "data\\item.itm", true},
        {"item table, mixed case", {"Data/Item.Itm"}, {}, "data\\item.itm", true},
        {"item table missing, folder there", {"data/other.itm"}, {}, "data\\item.itm", false},
        {"no data folder", {"item.itm"}, {}, "data\\item.itm", false},
        {"data is a file", {"data"}, {}, "data\\item.itm", false},
        {"item.itm is a folder", {}, {"data/item.itm"}, "data\\item.itm", false},
        {"item.itm is a folder, upper-case", {}, {"DATA/ITEM.ITM"}, "data\\item.itm", false},
#ifndef _WIN32
        // The backslash separates folders; it is not part of a file's own name.
        {"backslash in a file's own name", {"data\\item.itm"}, {}, "data\\item.itm", false},
#endif
    };
    for (const ExistsCase& c : cases) {
        // Made anew for each row, so a file left by one case can't satisfy the next.
        TempGameDir dir;
        for (const std::string& file : c.files) {
            dir.writeFile(file, kSomeBytes);
        }
        // Parents are made too, so "DATA/ITEM.ITM" becomes two nested folders and the last one
        // stands where the file is expected.
        for (const std::string& folder : c.folders) {
            fs::create_directories(dir.path() / folder);
        }
        EXPECT_EQ(FileExists(c.name), c.expected) << c.label;
    }
}

TEST(FileExists, ReadOnlyFilesCount)
{
    TempGameDir dir;
    dir.writeFile("Save.001", kSomeBytes);
    // Replaces the whole permission set, which drops the write bits. Existence must not depend on
    // being able to open the file for writing.
    fs::permissions(dir.path() / "Save.001", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(FileExists("Save.001"));
}

TEST(FileExists, EmptyFilesCount)
{
    TempGameDir dir;
    dir.writeFile("Save.001", {});
    EXPECT_TRUE(FileExists("Save.001"));
}

#ifndef _WIN32
// Windows matches letter case itself; elsewhere the lookup does it.
struct ResolveCase {
    const char* label;
    std::vector<std::string> files;
    std::string name;
    std::string expected; // relative to the game folder, "/" separated
};

// The match is made part by part, from the left. With "DATA/item.itm" and "data/ITEM.ITM" on disk,
// "data\\item.itm" first takes the exact folder "data" and then the only file in it, "ITEM.ITM";
// an exact file name under "DATA" does not win the folder back.
TEST(ResolveGamePath, AnExactMatchWinsOverOneInAnotherCase)
{
    const std::vector<ResolveCase> cases = {
        {"exact among three", {"SAVE.001", "Save.001", "save.001"}, "Save.001", "Save.001"},
        {"exact listed last", {"save.001", "SAVE.001", "Save.001"}, "Save.001", "Save.001"},
        {"only other case", {"SAVE.001"}, "Save.001", "SAVE.001"},
        {"exact folder and file", {"DATA/ITEM.ITM", "data/item.itm"}, "data\\item.itm", "data/item.itm"},
        {"exact folder, file in other case", {"DATA/item.itm", "data/ITEM.ITM"}, "data\\item.itm", "data/ITEM.ITM"},
    };
    for (const ResolveCase& c : cases) {
        TempGameDir dir;
        for (const std::string& file : c.files) {
            dir.writeFile(file, kSomeBytes);
        }
        const std::optional<fs::path> resolved = ResolveGamePath(c.name);
        ASSERT_TRUE(resolved.has_value()) << c.label;
        EXPECT_TRUE(fs::equivalent(*resolved, dir.path() / c.expected)) << c.label << ": got " << resolved->string();
        // Equivalence alone compares the file reached, not how its name is spelled, so the last
        // part is compared as text as well.
        EXPECT_EQ(resolved->filename().string(), fs::path(c.expected).filename().string()) << c.label;
    }
}

// A missing last part is still a usable answer, because a caller may be about to create it. Parts
// that exist take their spelling from disk: with a folder "DATA", the name "data\\item.itm" gives
// "DATA/item.itm".
TEST(ResolveGamePath, AMissingFileKeepsItsSpellingSoItCanBeCreated)
{
    TempGameDir dir;
    fs::create_directories(dir.path() / "DATA");

    const std::optional<fs::path> save = ResolveGamePath("Save.003");
    ASSERT_TRUE(save.has_value());
    EXPECT_EQ(save->filename().string(), "Save.003");
    // Made absolute and normal first, so the comparison holds whether the lookup answers with a
    // relative or an absolute path.
    EXPECT_EQ(fs::absolute(*save).lexically_normal().parent_path(), dir.path());

    const std::optional<fs::path> table = ResolveGamePath("data\\item.itm");
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->filename().string(), "item.itm");
    EXPECT_EQ(fs::absolute(*table).lexically_normal().parent_path(), dir.path() / "DATA");
}

// Only the last part may be absent. Without the folder there is no place to create the file, so
// the result is empty rather than a guessed path.
TEST(ResolveGamePath, AMissingFolderGivesNothing)
{
    TempGameDir dir;
    EXPECT_FALSE(ResolveGamePath("data\\item.itm").has_value());
}
#endif

// What holds a name that is no file: said, naming it; a file or nothing is no
// refusal.
TEST(FileExists, WhyNotAFileNamesWhatHoldsTheName)
{
    struct Case {
        const char* label;
        void (*make)(const TempGameDir& dir);
        bool refused;
    };
    const Case cases[] = {
        {"nothing", [](const TempGameDir&) {}, false},
        {"a file", [](const TempGameDir& dir) { dir.writeFile("Save.001", kSomeBytes); }, false},
        {"a folder", [](const TempGameDir& dir) { fs::create_directory(dir.path() / "Save.001"); }, true},
    };
    for (const Case& c : cases) {
        const TempGameDir dir;
        c.make(dir);
        const Status status = WhyNotAFile("Save.001");
        // An ok status covers both a file and an absent name, so it can't stand in for FileExists.
        EXPECT_EQ(status.ok, !c.refused) << c.label << ": " << status.message;
        if (c.refused) {
            EXPECT_NE(status.message.find("Save.001"), std::string::npos) << c.label << ": " << status.message;
        }
    }
}

} // namespace
} // namespace karben
