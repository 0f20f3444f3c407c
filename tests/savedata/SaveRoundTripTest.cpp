/*
 * Loads a save from a file on disk, writes it back and compares the file byte by byte. Each shape
 * gets a fresh folder holding a built layout followed by 20 foreign bytes, which ReadSaveStep
 * turns into a model and WriteSaveStep writes over. One test saves without edits and expects the
 * same file; the other makes each edit both in the model and in an expected copy of the bytes, so
 * a changed byte outside the edited fields is found.
 */
#include "savedata/SaveFile.h"

#include "support/PlainName.h"
#include "support/SaveBytes.h"
#include "support/SaveExpect.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

namespace karben {
namespace {

using test::Bytes;
using test::SaveShape;
using test::TempGameDir;

struct ShapeCase {
    const char* label;
    SaveShape shape;
};

void PrintTo(const ShapeCase& c, std::ostream* out)
{
    *out << c.label;
}

const std::vector<ShapeCase> kShapes = {
    {"smallest", {0, 0, {}}},
    {"two items, one character with three extras", {2, 1, {3}}},
    {"item count -1", {-1, 0, {}}},
    {"characters with and without extras", {3, 3, {2, 0, 1}}},
    {"negative extra count", {1, 2, {-4, 0}}},
    {"five characters", {7, 5, {1, 0, 4, 0, 2}}},
    {"character count -1", {5, -1, {}}},
    {"most negative item count", {std::numeric_limits<std::int32_t>::min(), 1, {-1}}},
};

// googletest makes a new fixture object for each test, so every shape works in a folder of its
// own.
class SaveRoundTrip : public ::testing::TestWithParam<ShapeCase> {
protected:
    // The fixture file: the layout, then 20 bytes that are no part of it.
    Bytes writeFixture(std::uint32_t seed)
    {
        Bytes bytes = test::BuildSave(GetParam().shape, seed);
        const Bytes trailing = test::RandomBytes(20, seed + 1);
        bytes.insert(bytes.end(), trailing.begin(), trailing.end());
        m_dir.writeFile("Save.001", bytes);
        return bytes;
    }

    TempGameDir m_dir;
};

TEST_P(SaveRoundTrip, ALoadAndASaveWithoutEditsChangeNoByte)
{
    const Bytes original = writeFixture(2024);

    SaveGame game;
    // ReadSaveStep asks for this argument; its value is not looked at here.
    std::int32_t previousItemCount = 0;
    ASSERT_TRUE(ReadSaveStep("Save.001", game, previousItemCount).status.ok);
    ASSERT_TRUE(test::ModelMatchesBytes(game, original, GetParam().shape));
    const Status saved = WriteSaveStep("Save.001", game).status;
    ASSERT_TRUE(saved.ok) << saved.message;

    EXPECT_EQ(m_dir.readFile("Save.001"), original);
}

// Money, every item entry and values 0 to 9 of every character change; all
// the rest, down to the 20 trailing bytes, must come back as it was.
TEST_P(SaveRoundTrip, EditingEveryShownValueChangesOnlyItsOwnBytes)
{
    const SaveShape& shape = GetParam().shape;
    Bytes original = writeFixture(77);
    const test::SaveOffsets at = test::OffsetsOf(shape);
    // Shapes with a character count of zero or less have no record offsets, so there is no name to
    // prepare.
    if (!at.characters.empty()) {
        // A name with bytes after its zero: they belong to the field too.
        original[at.characters[0].name] = 'A';
        original[at.characters[0].name + 1] = 'B';
        original[at.characters[0].name + 2] = 0;
        m_dir.writeFile("Save.001", original);
    }

    SaveGame loaded;
    std::int32_t previousItemCount = 0;
    ASSERT_TRUE(ReadSaveStep("Save.001", loaded, previousItemCount).status.ok);

    SaveGame game = loaded;
    // Starts as the file on disk, name bytes and trailing bytes included; from here on each edit
    // to the model is repeated in it at the matching offset.
    Bytes expected = original;
    game.Header.Money = 513;
    test::PutInt32(expected, 97, 513);
    for (std::size_t i = 0; i < game.Items.size(); ++i) {
        // Steps through ids from 0 to 135: 0, 19, 38 and so on, up to 114 for the seventh item.
        const auto id = static_cast<std::int32_t>(i * 19 % 136);
        // The subtraction is done in std::size_t and wraps; the cast keeps the low 32 bits, so i =
        // 3 gives -1003.
        const auto amount = static_cast<std::int32_t>(-1000 - i);
        game.Items[i] = {id, amount};
        test::PutInt32(expected, at.items + 8 * i, id);
        test::PutInt32(expected, at.items + 8 * i + 4, amount);
    }
    for (std::size_t c = 0; c < game.Characters.size(); ++c) {
        // The last three of the 13 values are left alone and have to come back as they were read.
        for (std::size_t j = 0; j < 10; ++j) {
            const auto value = static_cast<std::int32_t>(100000 * (c + 1) + j);
            game.Characters[c].Stats.Values[j] = value;
            test::PutInt32(expected, at.characters[c].values + 4 * j, value);
        }
    }
    // loaded still describes the bytes on disk while game no longer does, so loaded is what the
    // file has to be compared with before it is overwritten.
    const Status saved = WriteSaveStep("Save.001", game, loaded).status;
    ASSERT_TRUE(saved.ok) << saved.message;

    const Bytes written = m_dir.readFile("Save.001");
    // Checked first, so that the loop can index both buffers by the same offset and a lost or
    // added tail is reported as such.
    ASSERT_EQ(written.size(), original.size());
    for (std::size_t offset = 0; offset < written.size(); ++offset) {
        ASSERT_EQ(written[offset], expected[offset]) << "first difference at offset " << offset;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SaveRoundTrip, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return test::PlainName(info.param.label); });

} // namespace
} // namespace karben
