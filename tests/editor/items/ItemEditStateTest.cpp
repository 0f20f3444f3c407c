// The item rows' edits with no control at all: what counts as an edit
// against what the rows showed at the load or the last save, what a row
// shows, and what a save collects.

#include "editor/items/ItemEditState.h"
#include "editor/form/BoxText.h"
#include "support/QStringPrint.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace karben::test {
namespace {

// Three rows: ids 5, 6, 7 with quantities 10, 20, 10.
SaveGame ThreeItems()
{
    SaveGame game;
    // The count is set along with the entries because rowsOf() goes by it: with three entries and
    // a count of 2 it gives 2.
    game.ItemCount = 3;
    game.Items.assign({ItemEntry{5, 10}, ItemEntry{6, 20}, ItemEntry{7, 10}});
    return game;
}

// A state brought through the steps of a load. model stands before state because members are
// initialised in the order they are declared, and state is built from model.
struct Loaded {
    SaveGame model = ThreeItems();
    ItemEditState state{model};

    Loaded()
    {
        state.clear();
        state.setRows(ItemEditState::rowsOf(model));
        // Comes last, since hasEdits() tells edits against what the rows show at this moment.
        state.rememberShown();
    }

    // Returns the edits gathered even when collect() fails, so a test can see how far it got.
    // refusal, when given, is left empty on success.
    [[nodiscard]] std::vector<std::pair<std::string, std::int64_t>> collect(QString* refusal = nullptr) const
    {
        BoxReading reading;
        std::vector<FieldEdit> edits;
        const bool taken = state.collect(reading, edits);
        if (refusal != nullptr) {
            *refusal = taken ? QString() : reading.refusal();
        }
        std::vector<std::pair<std::string, std::int64_t>> out;
        for (const FieldEdit& edit : edits) {
            out.emplace_back(edit.pointer, edit.value);
        }
        return out;
    }
};

TEST(ItemEditState, ARowShowsItsEditOrTheModel)
{
    Loaded loaded;
    loaded.state.pickItem(1, 9);
    // The text is kept as typed, leading zeros included.
    loaded.state.typeAmount(2, QStringLiteral("0033"));
    EXPECT_EQ(loaded.state.itemIdShown(0), 5);
    EXPECT_EQ(loaded.state.itemIdShown(1), 9);
    EXPECT_EQ(loaded.state.amountShown(0), QStringLiteral("10"));
    EXPECT_EQ(loaded.state.amountShown(2), QStringLiteral("0033"));
    // A text given to all gives way only to a quantity typed after it.
    loaded.state.giveAllAmounts(QStringLiteral("4"));
    // Order decides here: row 2's "0033" came before the 4 and is replaced, row 0's "8" comes
    // after and stays. The id picked in row 1 is untouched, as only quantities were given.
    loaded.state.typeAmount(0, QStringLiteral("8"));
    EXPECT_EQ(loaded.state.amountShown(0), QStringLiteral("8"));
    EXPECT_EQ(loaded.state.amountShown(2), QStringLiteral("4"));
    EXPECT_EQ(loaded.state.itemIdShown(1), 9);
}

// What the rows show, not what was done to them, makes an edit.
TEST(ItemEditState, AnEditIsWhatTheRowsShowOtherThanAtTheLoad)
{
    struct Case {
        const char* name;
        void (*act)(ItemEditState&);
        bool edited;
    };
    // Quantities are compared as text, so "020" is an edit of "20" though the number is the same.
    // Giving "10" to all changes only row 1, which showed 20; typing 20 back there leaves 10, 20,
    // 10 as loaded.
    const Case cases[] = {
        {"nothing", [](ItemEditState&) {}, false},
        {"the id read picked again", [](ItemEditState& s) { s.pickItem(0, 5); }, false},
        {"another id", [](ItemEditState& s) { s.pickItem(0, 6); }, true},
        {"the quantity read typed again", [](ItemEditState& s) { s.typeAmount(1, QStringLiteral("20")); }, false},
        {"another spelling of it", [](ItemEditState& s) { s.typeAmount(1, QStringLiteral("020")); }, true},
        {"one text the rows do not all show", [](ItemEditState& s) { s.giveAllAmounts(QStringLiteral("10")); }, true},
        {"then the row that differed typed back",
         [](ItemEditState& s) {
             s.giveAllAmounts(QStringLiteral("10"));
             s.typeAmount(1, QStringLiteral("20"));
         },
         false},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so no edit carries over to the next.
        Loaded loaded;
        c.act(loaded.state);
        EXPECT_EQ(loaded.state.hasEdits(), c.edited) << c.name;
    }
}

TEST(ItemEditState, AfterASaveTheRowsAreToldByWhatTheyShowedThen)
{
    Loaded loaded;
    loaded.state.giveAllAmounts(QStringLiteral("7"));
    loaded.state.typeAmount(2, QStringLiteral("3"));
    ASSERT_TRUE(loaded.state.hasEdits());
    // The rows now show 7, 7, 3, and these replace the model's 10, 20, 10 as what an edit is told
    // by.
    loaded.state.rememberShown();
    EXPECT_FALSE(loaded.state.hasEdits());
    loaded.state.typeAmount(0, QStringLiteral("7"));
    EXPECT_FALSE(loaded.state.hasEdits());
    loaded.state.typeAmount(2, QStringLiteral("7"));
    EXPECT_TRUE(loaded.state.hasEdits());
    // A new load starts from the model again.
    loaded.state.clear();
    // The row count goes with the edits, yet row 0 still answers with the model's quantity.
    EXPECT_EQ(loaded.state.rows(), 0);
    EXPECT_EQ(loaded.state.amountShown(0), QStringLiteral("10"));
}

TEST(ItemEditState, ASaveCollectsTheEditedRowsInOrderAndStopsAtARefusedQuantity)
{
    Loaded loaded;
    // Row 2 is changed before row 0, to show that the order collected is that of the rows.
    loaded.state.typeAmount(2, QStringLiteral("30"));
    loaded.state.pickItem(0, 8);
    using Edits = std::vector<std::pair<std::string, std::int64_t>>;
    EXPECT_EQ(loaded.collect(), (Edits{{"/items/0/id", 8}, {"/items/2/amount", 30}}));

    loaded.state.typeAmount(1, QStringLiteral("99999999999"));
    QString refusal;
    // Row 0's id was gathered before row 1 was refused; row 2's 30 comes after it and is left out.
    EXPECT_EQ(loaded.collect(&refusal), (Edits{{"/items/0/id", 8}}));
    EXPECT_TRUE(refusal.contains(QStringLiteral("아이템 2번째 줄의 수량"))) << refusal.toStdString();

    // Given to all, every row is collected, a typed one with its own text.
    loaded.state.giveAllAmounts(QStringLiteral("5"));
    // The 5 has replaced both the refused text and row 2's 30. Row 0 gives its id before its
    // quantity.
    loaded.state.typeAmount(1, QStringLiteral("6"));
    EXPECT_EQ(loaded.collect(),
              (Edits{{"/items/0/id", 8}, {"/items/0/amount", 5}, {"/items/1/amount", 6}, {"/items/2/amount", 5}}));
}

TEST(ItemEditState, RowsBeyondTheCountAreNotTheModels)
{
    SaveGame game = ThreeItems();
    // A negative count gives no rows.
    game.ItemCount = -1;
    EXPECT_EQ(ItemEditState::rowsOf(game), 0);
    game.ItemCount = 2;
    EXPECT_EQ(ItemEditState::rowsOf(game), 2);
    ItemEditState state(game);
    // Index 2 has an entry in Items but lies past the count of 2.
    state.typeAmount(2, QStringLiteral("9"));
    BoxReading reading;
    std::vector<FieldEdit> edits;
    // Success shows that the row was passed over, not refused.
    ASSERT_TRUE(state.collect(reading, edits));
    EXPECT_TRUE(edits.empty());
}

} // namespace
} // namespace karben::test
