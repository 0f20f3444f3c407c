// A change's pointer held in place or, past its room, on the heap: the same
// text either way, through copies and moves.

#include "cli/PointerText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace karben::cli {
namespace {

TEST(PointerText, HoldsAnyTextThroughCopiesAndMoves)
{
    for (const std::string& text : {std::string(), std::string("/money"), std::string("/items/2147483647/amount"),
                                    std::string(31, 'a'), std::string(32, 'b'), std::string(300, 'c')}) {
        const PointerText held(text);
        EXPECT_EQ(held.view(), text);
        PointerText copy = held;
        EXPECT_EQ(copy.view(), text);
        PointerText other("/characters/4/values/9");
        other = copy;
        EXPECT_EQ(other.view(), text);
        const PointerText moved = std::move(copy);
        EXPECT_EQ(moved.view(), text);
        EXPECT_EQ(moved.str(), text);
    }
}

} // namespace
} // namespace karben::cli
