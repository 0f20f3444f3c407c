// The read-back after a write: each changed field read from the file by its
// place in the layout, also where it straddles two chunks of the read.

#include "cli/ReadBack.h"
#include "savedata/SaveFormat.h"
#include "support/SaveBytes.h"
#include "support/TempGameDir.h"

#include <deque>
#include <gtest/gtest.h>

namespace karben::test {
namespace {

TEST(ReadBack, EachFieldIsReadFromItsOwnBytes)
{
    // Past a megabyte, so that a field falls across the read's first chunk:
    // item 131021's id takes bytes 1048573 to 1048576.
    const SaveShape shape{131100, 2, {3, 5}};
    const Bytes bytes = BuildSave(shape, 11);
    const SaveOffsets at = OffsetsOf(shape);
    ParseResult parsed = ParseSaveGame(bytes, "a.sav");
    ASSERT_TRUE(parsed.status.ok) << parsed.status.message;
    const TempGameDir dir;
    dir.writeFile("a.sav", bytes);
    const struct {
        const char* pointer;
        std::size_t offset;
    } cases[] = {
        {"/money", at.money},
        {"/items/0/id", at.items},
        {"/items/131021/id", at.items + 131021 * 8},
        {"/items/131099/amount", at.items + 131099 * 8 + 4},
        {"/characters/0/values/0", at.characters[0].values},
        {"/characters/1/values/9", at.characters[1].values + 9 * 4},
    };
    std::deque<cli::Change> changes;
    for (const auto& c : cases) {
        changes.push_back({c.pointer, 0, 0});
    }
    const std::string file = (dir.path() / "a.sav").string();
    std::vector<std::optional<std::int32_t>> values;
    ASSERT_TRUE(cli::ReadBackValues(file, parsed.game, changes, values).ok);
    ASSERT_EQ(values.size(), std::size(cases));
    for (std::size_t k = 0; k < values.size(); ++k) {
        EXPECT_EQ(values[k], GetInt32(bytes, cases[k].offset)) << cases[k].pointer;
    }

    // Cut before the last character: its value is not there, the others are.
    const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at.characters[1].start));
    dir.writeFile("a.sav", cut);
    ASSERT_TRUE(cli::ReadBackValues(file, parsed.game, changes, values).ok);
    EXPECT_EQ(values.back(), std::nullopt);
    EXPECT_EQ(values[0], GetInt32(bytes, at.money));

    std::filesystem::remove(dir.path() / "a.sav");
    EXPECT_FALSE(cli::ReadBackValues(file, parsed.game, changes, values).ok);
}

} // namespace
} // namespace karben::test
