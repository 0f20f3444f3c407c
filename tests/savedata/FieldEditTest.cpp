// The edit rules of a save: every edit is checked before any is made, and
// a refusal names the field and why.

#include "savedata/SaveEdit.h"
#include "savedata/SaveFormat.h"
#include "support/SaveBytes.h"

#include <gtest/gtest.h>

namespace karben {
namespace {

// Builds bytes and parses them, so the lists match the counts before two ids are overwritten by
// hand. Item 0 then holds an id inside the table and item 1 one outside it, which lets the tests
// tell the two id rules apart. Returned by value, so each caller edits its own copy.
SaveGame twoItemsOneCharacter()
{
    const test::Bytes bytes = test::BuildSave({2, 1, {0}}, 7);
    ParseResult parsed = ParseSaveGame(bytes, "t");
    EXPECT_TRUE(parsed.status.ok) << parsed.status.message;
    parsed.game.Items[0].ItemId = 4;
    parsed.game.Items[1].ItemId = 300; // outside the table, as a file may hold it
    return parsed.game;
}

TEST(FieldEdits, RefusalsNameTheFieldAndChangeNothing)
{
    // Most cases sit one step past a limit: id 136 is refused where 135 is taken below, and row 2,
    // character 1 and value 10 each follow the last valid index. Item 1 holds 300, yet 301 is
    // refused there. An index of fourteen digits counts as an unknown pointer, not as one out of
    // range.
    const struct {
        FieldEdit edit;
        EditRefusal refusal;
    } cases[] = {
        {{"/money", std::int64_t{INT32_MAX} + 1}, EditRefusal::OutOfRange},
        {{"/money", std::int64_t{INT32_MIN} - 1}, EditRefusal::OutOfRange},
        {{"/items/0/id", 136}, EditRefusal::ItemIdOutOfRange},
        {{"/items/0/id", -1}, EditRefusal::ItemIdOutOfRange},
        {{"/items/1/id", 301}, EditRefusal::ItemIdOutOfRange},
        {{"/items/2/id", 1}, EditRefusal::IndexOutOfRange},
        {{"/items/99999999999999/amount", 1}, EditRefusal::UnknownPointer},
        {{"/characters/1/values/0", 1}, EditRefusal::IndexOutOfRange},
        {{"/characters/0/values/10", 1}, EditRefusal::IndexOutOfRange},
        {{"/characters/0/name", 1}, EditRefusal::UnknownPointer},
        {{"/items/01/id", 1}, EditRefusal::UnknownPointer},
        {{"/items/-/id", 1}, EditRefusal::UnknownPointer},
        {{"/money/", 1}, EditRefusal::UnknownPointer},
        {{"money", 1}, EditRefusal::UnknownPointer},
        {{"", 1}, EditRefusal::UnknownPointer},
        {{"/itemCount", 1}, EditRefusal::UnknownPointer},
    };
    for (const auto& c : cases) {
        SaveGame game = twoItemsOneCharacter();
        const SaveGame before = game;
        // A good edit first: it must not be made either.
        const std::vector<FieldEdit> edits = {{"/money", 5}, c.edit};
        const EditResult result = ApplyFieldEdits(game, edits);
        EXPECT_FALSE(result.status.ok) << c.edit.pointer;
        EXPECT_EQ(result.status.kind, StatusKind::BadInput);
        EXPECT_EQ(result.refusal, c.refusal) << c.edit.pointer;
        // The pointer must be that of the second edit, since the /money edit before it is valid.
        EXPECT_EQ(result.pointer, c.edit.pointer);
        EXPECT_NE(result.status.message.find(c.edit.pointer), std::string::npos) << result.status.message;
        // Comparing the serialized bytes catches a change in any written field, including the 5
        // meant for /money.
        EXPECT_EQ(SerializeSaveGame(game), SerializeSaveGame(before)) << c.edit.pointer;
    }
}

TEST(FieldEdits, EditsLandInTheirFields)
{
    SaveGame game = twoItemsOneCharacter();
    // Both ends of the allowed ranges: the lowest Int32, the last table id 135, and 300, which
    // item 1 already holds and so may keep.
    const std::vector<FieldEdit> edits = {
        {"/money", INT32_MIN},         {"/items/0/id", 135},   {"/items/1/id", 300},   {"/items/1/amount", -3},
        {"/characters/0/values/9", 7}, {"/items/0/amount", 1}, {"/items/0/amount", 2}, // the last one counts
    };
    ASSERT_TRUE(ApplyFieldEdits(game, edits).status.ok);
    EXPECT_EQ(game.Header.Money, INT32_MIN);
    EXPECT_EQ(game.Items[0].ItemId, 135);
    EXPECT_EQ(game.Items[0].Amount, 2);
    EXPECT_EQ(game.Items[1].ItemId, 300);
    EXPECT_EQ(game.Items[1].Amount, -3);
    EXPECT_EQ(game.Characters[0].Stats.Values[9], 7);
}

TEST(FieldEdits, EveryEditablePointerReadsItsValue)
{
    const SaveGame game = twoItemsOneCharacter();
    const std::vector<std::string> pointers = EditablePointers(game);
    // One for money, an id and an amount for each of two items, and ten values for the one
    // character: 15.
    EXPECT_EQ(pointers.size(), 1u + 2 * 2 + 10);
    for (const std::string& pointer : pointers) {
        EXPECT_TRUE(EditableValue(game, pointer).has_value()) << pointer;
    }
    EXPECT_EQ(EditableValue(game, "/items/1/id"), 300);
    EXPECT_FALSE(EditableValue(game, "/characters/0/values/10").has_value());
}

} // namespace
} // namespace karben
