/*
 * Checks how a save's byte layout is read, written and compared, all in memory. The parameterized
 * tests take a shape (item count, character count, extra count per character), have
 * test::BuildSave make the bytes from a seed, and use those bytes as the reference for
 * ParseSaveGame, ParseSaveStream, LayoutStream and SerializeSaveGame. The other tests set bytes,
 * counts or model fields by hand, so offsets, refusals and message texts are held against values
 * written in the test. The sizes rest on 409 bytes for a save without entries, plus 8 per item,
 * 378 per character and 8 per extra.
 */
#include "savedata/LayoutStream.h"
#include "savedata/SaveFormat.h"

#include "support/PlainName.h"
#include "support/SaveBytes.h"
#include "support/SaveExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace karben {
namespace {

using test::Bytes;
using test::SaveShape;

// Passed beside the bytes so that the refusal tests can look for it in the message; no file of
// this name is made here.
constexpr char kFileName[] = "Save.004";

// The label becomes the test's name, and expectedSize is first held against the built bytes, so
// the parser is judged by a number that no code under test worked out.
struct ShapeCase {
    const char* label;
    SaveShape shape;
    std::size_t expectedSize; // worked out by hand from the format
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShapeCase. Without it a parameter would be printed as its raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* out)
{
    *out << c.label;
}

// 409 is 97 raw bytes, 4 of money, 300 raw bytes and two 4-byte counts. The second case is 409 + 2
// × 8 + 378 + 3 × 8 = 827. A count of zero or less has no entries behind it, so {4, -3} ends at
// 409 + 4 × 8 = 441. Each positive character count comes with that many extra counts.
const std::vector<ShapeCase> kShapes = {
    {"smallest", {0, 0, {}}, 409},
    {"two items, one character with three extras", {2, 1, {3}}, 827},
    {"item count -1", {-1, 0, {}}, 409},
    {"most negative counts",
     {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(), {}},
     409},
    {"no items, two bare characters", {0, 2, {0, 0}}, 409 + 2 * 378},
    {"characters with and without extras", {3, 3, {0, 2, 0}}, 409 + 24 + 378 + (378 + 16) + 378},
    {"negative extra count", {1, 2, {-1, 1}}, 409 + 8 + 378 + (378 + 8)},
    {"five characters", {7, 5, {1, 0, 4, 0, 2}}, 409 + 56 + 5 * 378 + 8 * 7},
    {"character count -3", {4, -3, {}}, 409 + 32},
};

class SaveShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(SaveShapes, ParseReadsEveryFieldAtItsOffset)
{
    const ShapeCase& c = GetParam();
    const Bytes bytes = test::BuildSave(c.shape, 1234);
    // Fatal on purpose: if the built bytes and the hand-worked size disagree, the checks below
    // would measure the parser against a wrong reference.
    ASSERT_EQ(bytes.size(), c.expectedSize);

    const ParseResult parsed = ParseSaveGame(bytes, kFileName);
    ASSERT_TRUE(parsed.status.ok) << parsed.status.message;
    // The size the parse reports and the size taken from the model have to meet the same number,
    // since either one can go wrong alone.
    EXPECT_EQ(parsed.layoutSize, c.expectedSize);
    EXPECT_EQ(LayoutSize(parsed.game), c.expectedSize);
    EXPECT_TRUE(test::ModelMatchesBytes(parsed.game, bytes, c.shape));
}

TEST_P(SaveShapes, BytesAfterTheLayoutAreNotPartOfIt)
{
    const ShapeCase& c = GetParam();
    Bytes bytes = test::BuildSave(c.shape, 99);
    const Bytes trailing = test::RandomBytes(20, 5);
    bytes.insert(bytes.end(), trailing.begin(), trailing.end());

    const ParseResult parsed = ParseSaveGame(bytes, kFileName);
    ASSERT_TRUE(parsed.status.ok) << parsed.status.message;
    // The 20 added bytes must not count: the smallest shape still reports 409 although 429 bytes
    // were passed in.
    EXPECT_EQ(parsed.layoutSize, c.expectedSize);
    EXPECT_TRUE(test::ModelMatchesBytes(parsed.game, bytes, c.shape));
}

TEST_P(SaveShapes, SerializeGivesBackTheSameBytes)
{
    const ShapeCase& c = GetParam();
    const Bytes bytes = test::BuildSave(c.shape, 4321);
    const ParseResult parsed = ParseSaveGame(bytes, kFileName);
    ASSERT_TRUE(parsed.status.ok) << parsed.status.message;
    EXPECT_EQ(SerializeSaveGame(parsed.game), bytes);
    // Bytes compared with the model just parsed from them have to come out as AsLoaded for every
    // shape, including those with negative counts.
    EXPECT_EQ(CompareWithLoaded(bytes, parsed.game), OnDisk::AsLoaded);
}

// The reader fed a few bytes at a time (a file read in chunks) gives the
// same model, or the same refusal, as the bytes held whole.
TEST_P(SaveShapes, ReadInChunksOfAnySizeGivesTheSameModel)
{
    const ShapeCase& c = GetParam();
    const Bytes bytes = test::BuildSave(c.shape, 4321);
    // The whole layout, one byte less, and 405 bytes, which end right after the item count at 401.
    // As every shape needs at least 409 bytes, the last two are refusals, and their messages are
    // compared as well.
    for (const std::size_t length : {bytes.size(), bytes.size() - 1, std::size_t{405}}) {
        const ParseResult whole = ParseSaveGame(std::span(bytes).first(length), kFileName);
        for (const std::size_t chunk : {1U, 3U, 8U, 13U, 401U, 4096U}) {
            std::size_t given = 0;
            // The buffer never goes below 401 bytes, the size of the header up to the item count,
            // however small the chunk is.
            Bytes buffer(std::max<std::size_t>(chunk, 401));
            ChunkReader in(length, buffer, [&](std::span<std::uint8_t> into, std::size_t& got) {
                // Gives the smallest of the chunk, the room offered and the bytes left, so got
                // becomes 0 once length is reached. With length 409, chunk 401 and room enough,
                // the calls give 401 bytes and then 8.
                got = std::min({chunk, into.size(), length - given});
                std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(given), got, into.begin());
                given += got;
                return Status::success();
            });
            const ParseResult chunked = ParseSaveStream(in, kFileName, std::uint64_t{1} << 30);
            // Fatal, because comparing messages and models says nothing useful once one way
            // accepts what the other refuses.
            ASSERT_EQ(chunked.status.ok, whole.status.ok) << length << " in chunks of " << chunk;
            EXPECT_EQ(chunked.status.message, whole.status.message) << length << " in chunks of " << chunk;
            // The models are compared through their serialized bytes. This runs for refused
            // lengths too, so what a refusal leaves in the model must also be the same both ways.
            EXPECT_EQ(SerializeSaveGame(chunked.game), SerializeSaveGame(whole.game));
        }
    }
}

// Asked at any offset and in any piece sizes, the stream gives the layout's
// bytes, the same as SerializeSaveGame.
TEST_P(SaveShapes, TheLayoutStreamGivesTheSameBytesInAnyPieces)
{
    const Bytes bytes = test::BuildSave(GetParam().shape, 99);
    const ParseResult parsed = ParseSaveGame(bytes, kFileName);
    ASSERT_TRUE(parsed.status.ok);
    LayoutStream stream(parsed.game);
    ASSERT_EQ(stream.size(), bytes.size());
    // 377 and 402 are one off the 378-byte record and the 401-byte header, so the piece borders
    // drift across the layout's own. 100000 is larger than any shape here (the largest is 2411
    // bytes) and asks for everything at once.
    for (const std::size_t piece : {1U, 5U, 8U, 377U, 402U, 100000U}) {
        Bytes out(bytes.size());
        for (std::size_t at = 0; at < out.size(); at += piece) {
            // The last piece is cut to what is left: 409 bytes in pieces of 377 are asked for as
            // 377 and then 32.
            stream.fill(at, std::span(out).subspan(at, std::min(piece, out.size() - at)));
        }
        EXPECT_EQ(out, bytes) << "pieces of " << piece;
    }
    // Out of order: each piece is looked for from the start.
    for (std::size_t at = bytes.size(); at-- > 0;) {
        // The condition compares before it decrements, so the unsigned offset runs from size - 1
        // down to 0 and the loop ends without using a wrapped value.
        std::uint8_t one = 0;
        stream.fill(at, std::span(&one, 1));
        ASSERT_EQ(one, bytes[at]) << "at " << at;
    }
}

// Every prefix of the layout is a file that ends before its counts say it
// should; each one is refused, with the file named in the message.
TEST_P(SaveShapes, EveryShortenedCopyIsRefused)
{
    const ShapeCase& c = GetParam();
    const Bytes bytes = test::BuildSave(c.shape, 777);
    // Starts with the empty file and stops one byte short of the full layout, the first length
    // that must be accepted.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const ParseResult parsed = ParseSaveGame(std::span(bytes).first(length), kFileName);
        ASSERT_FALSE(parsed.status.ok) << "accepted " << length << " of " << bytes.size() << " bytes";
        ASSERT_NE(parsed.status.message.find(kFileName), std::string::npos)
            << "at " << length << ": " << parsed.status.message;
    }
}

// googletest allows only letters, digits and underscores in these names and wants them unique in
// the suite, while the labels hold spaces and signs. A new label must still differ from the others
// after PlainName.
INSTANTIATE_TEST_SUITE_P(Shapes, SaveShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return test::PlainName(info.param.label); });

TEST(ParseSaveGame, MoneyIsTheInt32AtOffset97LeastSignificantFirst)
{
    struct Case {
        std::uint8_t bytes[4];
        std::int32_t money;
    };
    // The first byte is the lowest: 0x01, 0x02 is 1 + 2 × 256 = 513. A last byte of 0x80 sets only
    // the sign bit, which gives the minimum.
    const std::vector<Case> cases = {
        {{0x01, 0x02, 0x00, 0x00}, 513},
        {{0x78, 0x56, 0x34, 0x12}, 0x12345678},
        {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {{0x00, 0x00, 0x00, 0x80}, std::numeric_limits<std::int32_t>::min()},
        {{0xFF, 0xFF, 0xFF, 0x7F}, std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases) {
        // 409 zero bytes are a complete save, since both counts read as 0; only the four money
        // bytes differ from case to case.
        Bytes bytes(409, 0);
        std::copy(std::begin(c.bytes), std::end(c.bytes), bytes.begin() + 97);
        const ParseResult parsed = ParseSaveGame(bytes, kFileName);
        ASSERT_TRUE(parsed.status.ok) << parsed.status.message;
        EXPECT_EQ(parsed.game.Header.Money, c.money);
        // Both neighbours must still be all zero, which shows that money took exactly bytes 97 to
        // 100.
        EXPECT_EQ(parsed.game.Header.RawLead, (std::array<std::uint8_t, 97>{}));
        EXPECT_EQ(parsed.game.Header.RawTail, (std::array<std::uint8_t, 300>{}));
    }
}

TEST(ParseSaveGame, ANameKeepsTheBytesAfterItsZero)
{
    const SaveShape shape{0, 1, {0}};
    Bytes bytes = test::BuildSave(shape, 31);
    const std::size_t name = test::OffsetsOf(shape).characters[0].name;
    // The name now reads "AB" up to its zero, while the seeded bytes behind it stay in place.
    bytes[name] = 'A';
    bytes[name + 1] = 'B';
    bytes[name + 2] = 0;

    const ParseResult parsed = ParseSaveGame(bytes, kFileName);
    ASSERT_TRUE(parsed.status.ok) << parsed.status.message;
    const auto& field = parsed.game.Characters.at(0).Name;
    // Compares the whole fixed-size field, so a parser that stopped at the zero or cleared the
    // rest would fail.
    EXPECT_TRUE(std::equal(field.begin(), field.end(), bytes.begin() + static_cast<std::ptrdiff_t>(name)));
}

// A save built from a small honest shape, resized to fileSize, in which one count is then
// overwritten with a claim the file cannot meet.
struct HugeCase {
    const char* label;
    SaveShape shape;      // the counts a short file claims
    std::size_t fileSize; // how much the file really holds
    std::size_t countAt;  // where the count that cannot be met sits
    std::int32_t count;
};

// A count is checked against the bytes left before anything is allocated for
// it. Counts chosen so that 8 × count or 378 × count wraps in 32 bits, too.
TEST(ParseSaveGame, CountsBeyondTheFileAreRefusedBeforeAllocating)
{
    // 536'870'912 × 8 is exactly 2^32 and wraps to 0; one more wraps to 8. 11'362'348 × 378 wraps
    // to 248, which would seem to fit in 2000 bytes. The "one too many" cases sit on the border:
    // in 497 bytes, 92 follow the item count, and 12 items need 96. Offset 409 + 374 is the extra
    // count of the first record when there are no items.
    const std::vector<HugeCase> cases = {
        {"item count two billion", {0, 0, {}}, 500, 401, 2'000'000'000},
        {"item count max", {0, 0, {}}, 500, 401, std::numeric_limits<std::int32_t>::max()},
        {"item count whose bytes wrap to 0", {0, 0, {}}, 500, 401, 536'870'912},
        {"item count whose bytes wrap to 8", {0, 0, {}}, 500, 401, 536'870'913},
        {"item count one too many", {0, 0, {}}, 409 + 8 * 11, 401, 12},
        {"character count two billion", {0, 0, {}}, 500, 405, 2'000'000'000},
        {"character count whose bytes wrap", {0, 0, {}}, 2000, 405, 11'362'348},
        {"character count one too many", {0, 2, {0, 0}}, 409 + 2 * 378, 405, 3},
        {"extra count two billion", {0, 1, {0}}, 1000, 409 + 374, 2'000'000'000},
        {"extra count whose bytes wrap to 0", {0, 1, {0}}, 1000, 409 + 374, 536'870'912},
        {"extra count one too many", {0, 1, {0}}, 409 + 378 + 8 * 3, 409 + 374, 4},
    };
    for (const HugeCase& c : cases) {
        Bytes bytes = test::BuildSave(c.shape, 55);
        // Must come before the count is written. The filler only lengthens the file; it is not 0,
        // so it can't pass for empty counts.
        bytes.resize(c.fileSize, 0x11);
        test::PutInt32(bytes, c.countAt, c.count);

        ParseResult parsed;
        // A list sized from the claimed count could throw std::bad_alloc or std::length_error; the
        // claim has to end as an ordinary refusal instead.
        ASSERT_NO_THROW(parsed = ParseSaveGame(bytes, kFileName)) << c.label;
        EXPECT_FALSE(parsed.status.ok) << c.label;
        EXPECT_NE(parsed.status.message.find(kFileName), std::string::npos) << c.label << ": " << parsed.status.message;
    }
}

// The message says where the data ended, so the player can tell a cut-off
// copy from a damaged one.
TEST(ParseSaveGame, TheRefusalSaysWhereTheDataEnded)
{
    const SaveShape shape{2, 1, {3}};
    const Bytes bytes = test::BuildSave(shape, 8);
    // The cuts fall in different fields: 0, 50 and 400 in the header, 403 in the item count, 410
    // in the first item, 600 in the character record (425 to 802) and 826 one byte before the end
    // of the last extra.
    for (const std::size_t length : {0U, 50U, 400U, 403U, 410U, 600U, 826U}) {
        const ParseResult parsed = ParseSaveGame(std::span(bytes).first(length), kFileName);
        ASSERT_FALSE(parsed.status.ok);
        EXPECT_NE(parsed.status.message.find(std::to_string(length)), std::string::npos)
            << "cut at " << length << ": " << parsed.status.message;
    }
}

// A file that ends early while it is read (the size said more): a list
// longer than the reader's buffer is read past it, straight into the model,
// and cut inside a record it is refused alike in any chunks, at the cut,
// with the missing bytes counted from the first record not read whole.
TEST(ParseSaveGame, AListCutWhileReadIsRefusedAtTheCutInAnyChunks)
{
    const SaveShape shape{300, 1, {200}};
    const Bytes bytes = test::BuildSave(shape, 21);
    constexpr std::size_t kItemsAt = 405;
    // 405 + 2400 bytes of items + 4 for the character count + 378 for the record = 3187, where the
    // extras begin.
    constexpr std::size_t kExtrasAt = kItemsAt + 8 * 300 + 4 + 378;
    struct Cut {
        std::size_t length;
        std::string expected;
    };
    // In the first cut, 405 + 2000 + 3 = 2408 bytes arrive. Item 250 starts at 2405 and is
    // incomplete, so 50 of the 300 items, or 400 bytes, are missing from there. The third ends one
    // byte into extra 120: 4147 is its start, and the 80 extras from there take 640 bytes.
    const std::vector<Cut> cuts = {
        {kItemsAt + 8 * 250 + 3, "2408바이트에서 끝납니다. 2405바이트 위치에 아이템 300개(400바이트)가"},
        {kItemsAt + 8 * 299 + 7, "2804바이트에서 끝납니다. 2797바이트 위치에 아이템 300개(8바이트)가"},
        {kExtrasAt + 8 * 120 + 1, "4148바이트에서 끝납니다. 4147바이트 위치에 캐릭터 1의 추가 항목 200개(640바이트)가"},
    };
    for (const Cut& cut : cuts) {
        for (const std::size_t chunk : {1U, 7U, 401U, 1000U, 100000U}) {
            std::size_t given = 0;
            Bytes buffer(401);
            // The reader is told the full size while the callback runs dry at cut.length, so a
            // check of the counts against the size passes and the shortage only appears during
            // reading.
            ChunkReader in(bytes.size(), buffer, [&](std::span<std::uint8_t> into, std::size_t& got) {
                // At the cut this gives 0 bytes together with a success status, and that is how
                // the reader learns that the data ended.
                got = std::min({chunk, into.size(), cut.length - given});
                std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(given), got, into.begin());
                given += got;
                return Status::success();
            });
            const ParseResult parsed = ParseSaveStream(in, kFileName, std::uint64_t{1} << 30);
            EXPECT_FALSE(parsed.status.ok);
            EXPECT_NE(parsed.status.message.find(cut.expected), std::string::npos)
                << cut.length << " in chunks of " << chunk << ": " << parsed.status.message;
        }
    }
}

// The particle after "what(n바이트)" follows the word outside the brackets:
// 기록(756바이트)이, 아이템 수(4바이트)가.
TEST(ParseSaveGame, TheRefusalsParticleFollowsTheFieldsName)
{
    const SaveShape shape{2, 1, {3}};
    const Bytes bytes = test::BuildSave(shape, 8);
    int records = 0;
    int counts = 0;
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const std::string message = ParseSaveGame(std::span(bytes).first(length), kFileName).status.message;
        // The last bracket in the message is taken, as the field's size stands in it and earlier
        // brackets may hold something else.
        const std::size_t open = message.rfind('(');
        ASSERT_NE(open, std::string::npos) << message;
        ASSERT_EQ(message.find("바이트) 있어야", open), std::string::npos) << "no particle: " << message;
        const std::string record = "기록(";
        // Tests whether the text ending at the bracket is the word in record. The size check comes
        // first because the unsigned subtraction would wrap if the bracket stood too near the
        // start.
        if (open + 1 >= record.size() && message.compare(open + 1 - record.size(), record.size(), record) == 0) {
            EXPECT_NE(message.find("바이트)이 있어야", open), std::string::npos) << message;
            ++records;
        } else if (message.find("아이템 수(") != std::string::npos) {
            EXPECT_NE(message.find("바이트)가 있어야", open), std::string::npos) << message;
            ++counts;
        }
    }
    // Without these two counts, a reworded message would match neither branch and the test would
    // pass without checking a particle.
    EXPECT_GT(records, 0);
    EXPECT_GT(counts, 0);
}

TEST(SerializeSaveGame, AFreshModelIsTheSmallestFileOfZeros)
{
    EXPECT_EQ(SerializeSaveGame(SaveGame{}), Bytes(409, 0));
    EXPECT_EQ(LayoutSize(SaveGame{}), 409U);
}

// Built in code rather than parsed, so a mistake the parser and the writer
// share cannot cancel out.
TEST(SerializeSaveGame, WritesEachFieldAtItsOffset)
{
    SaveGame game;
    game.Header.RawLead.fill(0xA1);
    game.Header.Money = 513;
    game.Header.RawTail.fill(0xA2);
    game.ItemCount = 2;
    game.Items = {{135, 99}, {-1, std::numeric_limits<std::int32_t>::min()}};
    game.CharacterCount = 2;
    game.Characters.resize(2);
    for (std::size_t c = 0; c < 2; ++c) {
        CharacterRecord& record = game.Characters[c];
        // Every block gets its own fill value, and the second record's are one higher, so a block
        // written in the wrong place or from the wrong record shows up.
        record.RawBlock1.fill(static_cast<std::uint8_t>(0xB1 + c));
        record.RawBlock2.fill(static_cast<std::uint8_t>(0xC1 + c));
        record.Name.fill(static_cast<std::uint8_t>('a' + c));
        record.RawBlock3.fill(static_cast<std::uint8_t>(0xD1 + c));
        for (std::size_t j = 0; j < 13; ++j) {
            // Gives 1000 to 1012 in the first record and 2000 to 2012 in the second, so each value
            // tells its record and slot.
            record.Stats.Values[j] = static_cast<std::int32_t>(1000 * (c + 1) + j);
        }
    }
    game.Characters[0].ExtraCount = 0;
    // The count and the list are separate fields: setting one does not change the other, and
    // IsConsistent wants them to match.
    game.Characters[1].ExtraCount = 2;
    game.Characters[1].Extras.resize(2);
    game.Characters[1].Extras[0].Bytes.fill(0xE1);
    game.Characters[1].Extras[1].Bytes.fill(0xE2);

    const SaveShape shape{2, 2, {0, 2}};
    const Bytes bytes = SerializeSaveGame(game);
    ASSERT_EQ(bytes.size(), 409U + 16 + 378 + 378 + 16);
    EXPECT_EQ(LayoutSize(game), bytes.size());
    EXPECT_EQ(bytes[0], 0xA1);
    EXPECT_EQ(bytes[96], 0xA1);
    EXPECT_EQ((Bytes(bytes.begin() + 97, bytes.begin() + 101)), (Bytes{0x01, 0x02, 0x00, 0x00}));
    EXPECT_EQ(bytes[101], 0xA2);
    EXPECT_EQ(bytes[400], 0xA2);
    EXPECT_EQ(test::GetInt32(bytes, 401), 2);
    EXPECT_EQ(test::GetInt32(bytes, 405), 135);
    EXPECT_EQ(test::GetInt32(bytes, 409), 99);
    EXPECT_EQ(test::GetInt32(bytes, 413), -1);
    EXPECT_EQ(test::GetInt32(bytes, 417), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(test::GetInt32(bytes, 421), 2);
    // The records start at 405 + 2 × 8 + 4 = 425. Inside a record the 13 values begin at 322 and
    // take 52 bytes, which puts the extra count at 374 and the end at 378.
    EXPECT_EQ(test::GetInt32(bytes, 425 + 322), 1000); // Values[0] of the first record
    EXPECT_EQ(bytes[425 + 321], 0xD1);                 // last byte of its RawBlock3
    EXPECT_EQ(test::GetInt32(bytes, 425 + 374), 0);
    EXPECT_EQ(bytes[425 + 378], 0xB2); // no extras: the next record starts at once
    EXPECT_EQ(test::GetInt32(bytes, 425 + 378 + 374), 2);
    EXPECT_EQ(bytes[425 + 378 + 378], 0xE1);
    EXPECT_EQ(bytes.back(), 0xE2);
    // Covers the fields that were not picked out above, with the shape stating the same counts as
    // the model.
    EXPECT_TRUE(test::ModelMatchesBytes(game, bytes, shape));
}

TEST(SerializeSaveGame, ANonPositiveCountIsWrittenAsReadWithNothingAfterIt)
{
    SaveGame game;
    game.ItemCount = -1;
    game.CharacterCount = -7;
    const Bytes bytes = SerializeSaveGame(game);
    ASSERT_EQ(bytes.size(), 409U);
    EXPECT_EQ(test::GetInt32(bytes, 401), -1);
    EXPECT_EQ(test::GetInt32(bytes, 405), -7);
}

TEST(IsConsistent, EveryListMatchesItsCount)
{
    // The first character has one extra and the second none, so the cases below can take an entry
    // away from one and add one to the other.
    const ParseResult parsed = ParseSaveGame(test::BuildSave({2, 2, {1, 0}}, 90), kFileName);
    ASSERT_TRUE(parsed.status.ok) << parsed.status.message;
    ASSERT_TRUE(IsConsistent(parsed.game));

    struct Case {
        const char* label;
        void (*spoil)(SaveGame& game);
    };
    const std::vector<Case> cases = {
        {"an item too many", [](SaveGame& g) { g.Items.emplace_back(); }},
        {"an item too few", [](SaveGame& g) { g.Items.pop_back(); }},
        {"items under a count of -1", [](SaveGame& g) { g.ItemCount = -1; }},
        {"a character too few", [](SaveGame& g) { g.Characters.pop_back(); }},
        {"a character count of 0 with records", [](SaveGame& g) { g.CharacterCount = 0; }},
        {"an extra entry too many", [](SaveGame& g) { g.Characters[1].Extras.emplace_back(); }},
        {"an extra count without entries", [](SaveGame& g) { g.Characters[0].Extras.clear(); }},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh copy, so one broken list can't hide that another went
        // unnoticed.
        SaveGame game = parsed.game;
        c.spoil(game);
        EXPECT_FALSE(IsConsistent(game)) << c.label;
    }
}

// Every byte is compared; a count that differs, or a file too short for the
// layout, is another shape.
TEST(CompareWithLoaded, TellsOtherBytesFromAnotherShape)
{
    const SaveShape shape{2, 2, {1, 0}};
    const Bytes bytes = test::BuildSave(shape, 64);
    const ParseResult parsed = ParseSaveGame(bytes, kFileName);
    ASSERT_TRUE(parsed.status.ok) << parsed.status.message;
    const SaveGame& game = parsed.game;
    const test::SaveOffsets at = test::OffsetsOf(shape);

    struct Case {
        const char* label;
        Bytes bytes;
        OnDisk expected;
    };
    Bytes longer = bytes;
    longer.resize(bytes.size() + 20, 0x5A);
    // Flips the lowest bit of one byte in a copy, so the result is certain to differ from the
    // original in exactly that byte.
    auto changed = [&](std::size_t offset) {
        Bytes other = bytes;
        other[offset] ^= 1;
        return other;
    };
    // Offset items + 12 is the amount of the second item, name + 39 the last byte of the name, and
    // extraCount - 1 the last byte of the 13 values. Flips inside a count are another shape
    // whichever byte they hit: itemCount + 3 turns 2 into 16'777'218.
    const std::vector<Case> cases = {
        {"same bytes", bytes, OnDisk::AsLoaded},
        {"trailing bytes", longer, OnDisk::AsLoaded},
        {"other money", changed(at.money), OnDisk::OtherBytes},
        {"other first byte", changed(0), OnDisk::OtherBytes},
        {"other item amount", changed(at.items + 12), OnDisk::OtherBytes},
        {"other name byte", changed(at.characters[1].name + 39), OnDisk::OtherBytes},
        {"other last value byte", changed(at.characters[1].extraCount - 1), OnDisk::OtherBytes},
        {"other item count", changed(at.itemCount + 3), OnDisk::OtherShape},
        {"other character count", changed(at.characterCount), OnDisk::OtherShape},
        {"other first extra count", changed(at.characters[0].extraCount + 1), OnDisk::OtherShape},
        {"other second extra count", changed(at.characters[1].extraCount), OnDisk::OtherShape},
        {"cut short", Bytes(bytes.begin(), bytes.end() - 1), OnDisk::OtherShape},
        {"empty", {}, OnDisk::OtherShape},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareWithLoaded(c.bytes, game), c.expected) << c.label;
    }
}

} // namespace
} // namespace karben
