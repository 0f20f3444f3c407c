// Where the item rows stand and which pool row shows which item row, with
// no control: row k is k pitches below row 0, and item row k stays with
// pool row k % size while it is in view.

#include "editor/items/ItemRowLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace karben::test {
namespace {

// Every part 300 twips high at the top of its row: a pitch of 360 twips
// (24 pixels), the rows' band 20 pixels of it.
ItemRowLayout Rows()
{
    ItemRowLayout layout;
    layout.setRow0({form::TwipsRect{0, 0, 900, 300}, form::TwipsRect{900, 0, 900, 300},
                    form::TwipsRect{1800, 0, 300, 300}, form::TwipsRect{2100, 0, 600, 300}});
    return layout;
}

TEST(ItemRowLayout, RowsStandAPitchApart)
{
    const ItemRowLayout layout = Rows();
    EXPECT_EQ(layout.pitch(), 360);
    EXPECT_EQ(layout.place(3, ItemRowPart::Amount).top, 3 * 360);
    EXPECT_EQ(layout.place(3, ItemRowPart::Amount).left, 2100);
    // Far rows stop at the largest twips position an int holds.
    EXPECT_EQ(layout.place(10'000'000, ItemRowPart::Name).top, INT_MAX);
    // A viewport of 1,000 twips shows parts of four rows at most: 3 + 1.
    EXPECT_EQ(layout.poolSize(1000), 4u);
}

TEST(ItemRowLayout, ARowKeepsItsPoolRowAsTheListScrolls)
{
    const ItemRowLayout layout = Rows();
    // 60 pixels high: rows 0 to 2 at the top (row 2 cut at the bottom).
    EXPECT_EQ(layout.rowsOfPool(0, 60, 100, 4), (std::vector<int>{0, 1, 2, -1}));
    // One pitch down: row 0 is gone and row 4 is not in view yet.
    EXPECT_EQ(layout.rowsOfPool(-360, 60, 100, 4), (std::vector<int>{-1, 1, 2, 3}));
    // A little further: row 4 shows, in the pool row row 0 had.
    EXPECT_EQ(layout.rowsOfPool(-600, 60, 100, 4), (std::vector<int>{4, 1, 2, 3}));
    // Fewer rows than the pool: the rest show nothing.
    EXPECT_EQ(layout.rowsOfPool(0, 60, 2, 4), (std::vector<int>{0, 1, -1, -1}));
    EXPECT_EQ(layout.rowsOfPool(0, 60, 0, 4), (std::vector<int>{-1, -1, -1, -1}));
}

} // namespace
} // namespace karben::test
