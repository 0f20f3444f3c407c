// The item rows' Tab order with no control: list, name and quantity, row
// after row, and nothing past either end.

#include "editor/items/ItemTabOrder.h"

#include <gtest/gtest.h>

namespace karben::test {
namespace {

using Part = ItemRowPart;

struct Step {
    ItemRowFocus at;
    bool next;
    std::optional<ItemRowFocus> to;
};

bool operator==(const ItemRowFocus& a, const ItemRowFocus& b)
{
    return a.row == b.row && a.part == b.part;
}

TEST(ItemTabOrder, GoesThroughTheVisitedPartsRowAfterRow)
{
    const ItemTabOrder order(3);
    const Step steps[] = {
        {{0, Part::List}, true, ItemRowFocus{0, Part::Name}},
        {{0, Part::Name}, true, ItemRowFocus{0, Part::Amount}},
        {{0, Part::Amount}, true, ItemRowFocus{1, Part::List}},
        {{2, Part::Amount}, true, std::nullopt},
        {{1, Part::List}, false, ItemRowFocus{0, Part::Amount}},
        {{1, Part::Amount}, false, ItemRowFocus{1, Part::Name}},
        {{0, Part::List}, false, std::nullopt},
        // The caption takes no focus: Tab does not go on from it.
        {{1, Part::Caption}, true, std::nullopt},
    };
    for (const Step& step : steps) {
        const std::optional<ItemRowFocus> to = order.from(step.at, step.next);
        ASSERT_EQ(to.has_value(), step.to.has_value()) << step.at.row << " " << static_cast<int>(step.at.part);
        if (to) {
            EXPECT_TRUE(*to == *step.to) << step.at.row << " " << static_cast<int>(step.at.part);
        }
    }
}

TEST(ItemTabOrder, EntersAtTheFirstControlOrTheLast)
{
    const ItemTabOrder order(4);
    EXPECT_TRUE(order.entry(true) == (ItemRowFocus{0, Part::List}));
    EXPECT_TRUE(order.entry(false) == (ItemRowFocus{3, Part::Amount}));
}

} // namespace
} // namespace karben::test
