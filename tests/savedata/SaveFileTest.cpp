/*
 * Runs the read and write steps of a save slot on real files in a temporary folder and compares
 * the results byte for byte. A typical test builds a save from a shape and a seed, loads it,
 * changes the file or the model and runs a step again. A refusal has to leave the model or the
 * file as it was, and the message is often checked for its reason too. Writes are usually given
 * the model as loaded beside the edited one, so that a file changed in between can be noticed. The
 * last tests cover slot names and the read that returns the whole file.
 */
#include "savedata/SaveFile.h"
#include "savedata/SaveFormat.h"
#include "savedata/SaveSlot.h"

#include "support/SaveBytes.h"
#include "support/SaveExpect.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace karben {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::SaveShape;
using test::TempGameDir;

// A small file with a field of every kind: items, a character with an extra
// entry and one without.
const SaveShape kSmallShape{1, 2, {1, 0}};

// Without characters the character count directly follows the item rows. The count may be
// negative: -1 is used below for a file that stores -1 and still loads.
SaveShape ItemsOnly(std::int32_t items)
{
    return {items, 0, {}};
}

// A loaded model and previous count, and the bytes they came from, so a
// refused load can be checked against both.
struct Loaded {
    SaveGame game;
    std::int32_t previousItemCount = 0;
    Bytes bytes;
    SaveShape shape;
};

// Writes a save, loads it and keeps the bytes it came from. The check is an EXPECT because gtest's
// ASSERT macros cannot be used in a function that returns a value.
Loaded LoadFixture(const TempGameDir& dir, const SaveShape& shape, std::uint32_t seed)
{
    Loaded loaded;
    loaded.shape = shape;
    loaded.bytes = test::BuildSave(shape, seed);
    dir.writeFile("Save.001", loaded.bytes);
    const Status status = ReadSaveStep("Save.001", loaded.game, loaded.previousItemCount).status;
    EXPECT_TRUE(status.ok) << status.message;
    loaded.previousItemCount = 4242; // any value; a refused load must keep it
    return loaded;
}

// Compares the model with the bytes of the earlier, accepted load, and the count with the 4242 set
// by LoadFixture. A read that filled its target before it had checked the file would show up here.
// `label` tells which case of a loop failed.
void ExpectUnchanged(const Loaded& loaded, const char* label)
{
    EXPECT_TRUE(test::ModelMatchesBytes(loaded.game, loaded.bytes, loaded.shape)) << label;
    EXPECT_EQ(loaded.previousItemCount, 4242) << label;
}

TEST(ReadSaveStep, PreviousItemCountIsTheCountOfTheLoadBefore)
{
    TempGameDir dir;
    dir.writeFile("Save.001", test::BuildSave(ItemsOnly(7), 1));
    dir.writeFile("Save.002", test::BuildSave(ItemsOnly(3), 2));
    dir.writeFile("Save.003", test::BuildSave(ItemsOnly(-1), 3));

    struct Step {
        const char* file;
        std::int32_t previous;
        std::int32_t itemCount;
    };
    const std::vector<Step> steps = {
        {"Save.001", 0, 7},                                           // first load
        {"Save.001", 7, 7},                                           // "다시 읽기"
        {"Save.002", 7, 3}, {"Save.003", 3, -1}, {"Save.001", -1, 7}, // the count as stored, not the number of rows
    };
    // One model and one count go through all the steps, as each load reports the count left by the
    // one before: Save.003 stores -1, so the next load of Save.001 reports -1 as previous and 7 as
    // current.
    SaveGame game;
    std::int32_t previousItemCount = 0;
    for (const Step& step : steps) {
        ASSERT_TRUE(ReadSaveStep(step.file, game, previousItemCount).status.ok) << step.file;
        EXPECT_EQ(previousItemCount, step.previous) << step.file;
        EXPECT_EQ(game.ItemCount, step.itemCount) << step.file;
    }
}

TEST(ReadSaveStep, AMissingFileIsRefusedAndNotCreated)
{
    TempGameDir dir;
    Loaded loaded = LoadFixture(dir, kSmallShape, 10);
    // Removed only after a good load, so that there is a model the refused read could damage.
    fs::remove(dir.path() / "Save.001");

    const Status status = ReadSaveStep("Save.001", loaded.game, loaded.previousItemCount).status;
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("Save.001"), std::string::npos) << status.message;
    // Opening the file in a mode that creates it would leave an empty save behind.
    EXPECT_FALSE(dir.exists("Save.001"));
    ExpectUnchanged(loaded, "missing file");
}

// Cut at each field's start, one byte into it and one byte before it: the
// empty file (what a re-read finds after the game deleted the slot) included.
TEST(ReadSaveStep, AFileCutShortAnywhereKeepsThePreviousModel)
{
    TempGameDir dir;
    const test::SaveOffsets at = test::OffsetsOf(kSmallShape);
    // For this shape the item count is at 401, the items at 405, the character count at 413, the
    // records at 417 and 803, and the end at 1181. Money takes the bytes from 97 up to 101.
    std::set<std::size_t> boundaries = {0, 97, 101, at.itemCount, at.items, at.characterCount};
    for (const test::CharacterOffsets& record : at.characters) {
        boundaries.insert({record.start, record.start + 100, record.name, record.start + 240, record.values,
                           record.extraCount, record.extras});
    }
    boundaries.insert(at.end);
    std::set<std::size_t> lengths;
    for (const std::size_t b : boundaries) {
        // Around 401 this gives files of 400, 401 and 402 bytes: the header one byte short, the
        // header without a count, and one byte of the count.
        for (const std::size_t length : {b - 1, b, b + 1}) {
            // The whole length and anything above it are left out as well, since such a file is
            // not cut. Of the three lengths around 1181 only 1180 stays.
            if (length < at.end) { // b - 1 wraps for b == 0 and is dropped here
                lengths.insert(length);
            }
        }
    }

    Loaded loaded = LoadFixture(dir, kSmallShape, 11);
    // Another seed than the loaded save, so that fields taken from a cut file would differ from
    // the model that has to survive.
    const Bytes whole = test::BuildSave(kSmallShape, 12);
    for (const std::size_t length : lengths) {
        dir.writeFile("Save.001", std::span(whole).first(length));
        const Status status = ReadSaveStep("Save.001", loaded.game, loaded.previousItemCount).status;
        EXPECT_FALSE(status.ok) << "accepted " << length << " of " << at.end << " bytes";
        EXPECT_NE(status.message.find("Save.001"), std::string::npos) << status.message;
        ExpectUnchanged(loaded, ("cut at " + std::to_string(length)).c_str());
    }
}

// A count is only a claim of the file. The read has to hold it against the bytes that are there
// before it makes room for the rows.
TEST(ReadSaveStep, HugeCountsAreRefusedAndKeepThePreviousModel)
{
    struct Case {
        const char* label;
        std::size_t fileSize;
        std::size_t countAt;
        std::int32_t count;
    };
    // With no items the character count moves up to 405 and the only record starts at 409. Its
    // extra count lies 374 bytes in and its extras would start at 378, so the last file has 100
    // bytes where two billion entries are claimed.
    const std::vector<Case> cases = {
        {"item count", 500, 401, 2'000'000'000},
        {"character count", 500, 405, 2'000'000'000},
        {"extra count", 409 + 378 + 100, 409 + 374, 2'000'000'000},
    };
    TempGameDir dir;
    Loaded loaded = LoadFixture(dir, kSmallShape, 20);
    for (const Case& c : cases) {
        Bytes bytes = test::BuildSave({0, 1, {0}}, 21);
        // The built save has 787 bytes: 500 cuts into its record, 887 adds 100 zeros after it. The
        // count is put in afterwards, at an offset inside either size.
        bytes.resize(c.fileSize, 0);
        test::PutInt32(bytes, c.countAt, c.count);
        dir.writeFile("Save.001", bytes);
        Status status;
        // Two billion items of 8 bytes are 16 GB, more than 32 bits can count. Sizing a list from
        // the count alone could throw here, and an exception would end the read without a status.
        ASSERT_NO_THROW(status = ReadSaveStep("Save.001", loaded.game, loaded.previousItemCount).status) << c.label;
        EXPECT_FALSE(status.ok) << c.label;
        ExpectUnchanged(loaded, c.label);
    }
}

// On Linux a folder can be opened for reading and only the read fails, so a plain read error would
// not tell the user what is wrong. The message has to name the folder as the cause.
TEST(ReadSaveStep, AFolderInThePlaceOfTheFileIsRefused)
{
    TempGameDir dir;
    Loaded loaded = LoadFixture(dir, kSmallShape, 30);
    fs::remove(dir.path() / "Save.001");
    fs::create_directory(dir.path() / "Save.001");

    const Status status = ReadSaveStep("Save.001", loaded.game, loaded.previousItemCount).status;
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("Save.001"), std::string::npos) << status.message;
    EXPECT_NE(status.message.find("같은 이름의 폴더가 있습니다"), std::string::npos) << status.message;
    ExpectUnchanged(loaded, "folder");
}

// A game folder copied from Windows may spell the slot SAVE.001: both steps
// use that file and never make a second one next to it.
TEST(SaveFile, BothStepsUseAFileSpelledInAnotherCase)
{
    TempGameDir dir;
    const Bytes original = test::BuildSave(kSmallShape, 40);
    dir.writeFile("SAVE.001", original);

    SaveGame loaded;
    std::int32_t previousItemCount = 0;
    ASSERT_TRUE(ReadSaveStep("Save.001", loaded, previousItemCount).status.ok);
    EXPECT_TRUE(test::ModelMatchesBytes(loaded, original, kSmallShape));

    SaveGame game = loaded;
    game.Header.Money = 777;
    ASSERT_TRUE(WriteSaveStep("Save.001", game, loaded).status.ok);
    Bytes expected = original;
    // Money is the four bytes at 97; no other byte of the file may differ.
    test::PutInt32(expected, 97, 777);
    EXPECT_EQ(dir.readFile("SAVE.001"), expected);
#ifndef _WIN32
    // Left out on Windows, where names ignore case and this would find SAVE.001 itself.
    EXPECT_FALSE(dir.exists("Save.001"));
#endif
}

TEST(WriteSaveStep, ADeletedFileIsCreatedWithExactlyTheLayout)
{
    TempGameDir dir;
    // The file on disk has 20 bytes more than the layout. The model does not carry them, so they
    // are gone with the deleted file and the new one has 1181 bytes, not 1201.
    Bytes onDisk = test::BuildSave(kSmallShape, 50);
    const Bytes layout = onDisk;
    const Bytes trailing = test::RandomBytes(20, 51);
    onDisk.insert(onDisk.end(), trailing.begin(), trailing.end());
    dir.writeFile("Save.001", onDisk);

    SaveGame game;
    std::int32_t previousItemCount = 0;
    ASSERT_TRUE(ReadSaveStep("Save.001", game, previousItemCount).status.ok);
    fs::remove(dir.path() / "Save.001");

    // No loaded model is passed, as there is no file left to compare it with.
    const Status status = WriteSaveStep("Save.001", game).status;
    ASSERT_TRUE(status.ok) << status.message;
    EXPECT_EQ(dir.readFile("Save.001"), layout);
}

TEST(WriteSaveStep, ALongFileKeepsEverythingAfterTheLayout)
{
    TempGameDir dir;
    Bytes onDisk = test::BuildSave(kSmallShape, 60);
    const std::size_t layoutSize = onDisk.size();
    // One MiB that belongs to no field. The write may neither cut it off nor move it.
    const Bytes tail = test::RandomBytes(1 << 20, 61);
    onDisk.insert(onDisk.end(), tail.begin(), tail.end());
    dir.writeFile("Save.001", onDisk);

    SaveGame loaded;
    std::int32_t previousItemCount = 0;
    ASSERT_TRUE(ReadSaveStep("Save.001", loaded, previousItemCount).status.ok);
    SaveGame game = loaded;
    game.Characters.at(1).Stats.Values[9] = 12345;
    ASSERT_TRUE(WriteSaveStep("Save.001", game, loaded).status.ok);

    Bytes expected = onDisk;
    // The values are 4 bytes each, so number 9 starts 36 bytes after the first. The edit is in the
    // second character, behind the first one's extra entry, so a wrong record size would put it
    // elsewhere.
    test::PutInt32(expected, test::OffsetsOf(kSmallShape).characters[1].values + 4 * 9, 12345);
    const Bytes written = dir.readFile("Save.001");
    ASSERT_EQ(written.size(), layoutSize + tail.size());
    EXPECT_TRUE(written == expected);
}

// Another program changed the file's shape since the load: writing the old
// layout over it would mix two saves, so nothing is written.
TEST(WriteSaveStep, AFileWhoseShapeChangedIsLeftAlone)
{
    struct Case {
        const char* label;
        Bytes onDisk;
        const char* reason;
    };
    const Bytes full = test::BuildSave(kSmallShape, 71);
    const char* otherCounts = "아이템이나 캐릭터의 수";
    // The whole file has 1181 bytes. Ten fewer, 1171, end before the second record's extra count
    // at 1177. The first 500 still hold the item and character counts unchanged, so only the
    // length gives that cut away.
    const std::vector<Case> cases = {
        {"more items", test::BuildSave({2, 2, {1, 0}}, 71), otherCounts},
        {"fewer characters", test::BuildSave({1, 1, {1}}, 71), otherCounts},
        {"other extra count", test::BuildSave({1, 2, {1, 3}}, 71), otherCounts},
        {"cut inside the last record", Bytes(full.begin(), full.end() - 10), "지금은 1171바이트로 짧아졌습니다"},
        {"cut after the counts", Bytes(full.begin(), full.begin() + 500), "지금은 500바이트로 짧아졌습니다"},
        {"cut to nothing", Bytes{}, "지금은 비어 있습니다"},
    };
    for (const Case& c : cases) {
        TempGameDir dir;
        dir.writeFile("Save.001", full);
        SaveGame loaded;
        std::int32_t previousItemCount = 0;
        ASSERT_TRUE(ReadSaveStep("Save.001", loaded, previousItemCount).status.ok);
        SaveGame game = loaded;
        game.Header.Money = 1;

        dir.writeFile("Save.001", c.onDisk);
        // Overwrite does not help against another shape. `changedOnDisk` stays false in both
        // rounds, so a caller can tell this refusal from the one that Overwrite gets past.
        for (const IfChangedOnDisk ifChanged : {IfChangedOnDisk::Refuse, IfChangedOnDisk::Overwrite}) {
            const WriteStepResult written = WriteSaveStep("Save.001", game, loaded, ifChanged);
            EXPECT_FALSE(written.status.ok) << c.label;
            EXPECT_FALSE(written.changedOnDisk) << c.label;
            EXPECT_NE(written.status.message.find(c.reason), std::string::npos)
                << c.label << ": " << written.status.message;
            EXPECT_EQ(dir.readFile("Save.001"), c.onDisk) << c.label;
        }
    }
}

// A model whose lists do not match its counts would write a layout of another
// shape; it is refused before the file is touched.
TEST(WriteSaveStep, AnInconsistentModelIsNotWritten)
{
    TempGameDir dir;
    const Bytes original = test::BuildSave(kSmallShape, 75);
    dir.writeFile("Save.001", original);
    SaveGame game;
    std::int32_t previousItemCount = 0;
    ASSERT_TRUE(ReadSaveStep("Save.001", game, previousItemCount).status.ok);
    // Items now has two rows while ItemCount still says 1.
    game.Items.emplace_back();

    const Status status = WriteSaveStep("Save.001", game).status;
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("Save.001"), std::string::npos) << status.message;
    EXPECT_EQ(dir.readFile("Save.001"), original);

    // The same model with no file in the way: the refusal has to come before a file is created.
    fs::remove(dir.path() / "Save.001");
    EXPECT_FALSE(WriteSaveStep("Save.001", game).status.ok);
    // Now the model to write is consistent again, with one row and a count of 1, but the one
    // passed as loaded is not. That is refused too.
    SaveGame otherShape = game;
    otherShape.Items.pop_back();
    otherShape.ItemCount = static_cast<std::int32_t>(otherShape.Items.size());
    EXPECT_FALSE(WriteSaveStep("Save.001", otherShape, game).status.ok);
    EXPECT_FALSE(dir.exists("Save.001"));
}

// A save never reports success unless every byte reached the file.
TEST(WriteSaveStep, FailuresOfTheFileSystemAreReported)
{
    struct Case {
        const char* label;
        void (*spoil)(const fs::path& file);
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"read-only file",
         [](const fs::path& file) {
             // Replaces all permission bits, so no write bit is left, while the file can still be
             // read for the comparison at the end.
             fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         "읽기 전용"},
        {"a folder where the file was",
         [](const fs::path& file) {
             fs::remove(file);
             fs::create_directory(file);
         },
         "폴더"},
#ifndef _WIN32
        // Once it took the save without a word, as zeros read back had the same shape.
        {"a link to a full device",
         [](const fs::path& file) {
             // Writes to /dev/full fail for lack of space and reads from it give zeros. The save
             // of this test has no items and no characters, so its counts are zero like those read
             // back.
             fs::remove(file);
             fs::create_symlink("/dev/full", file);
         },
         "장치"},
#endif
    };
    for (const Case& c : cases) {
        TempGameDir dir;
        const Bytes original = test::BuildSave({0, 0, {}}, 80);
        dir.writeFile("Save.001", original);
        SaveGame loaded;
        std::int32_t previousItemCount = 0;
        ASSERT_TRUE(ReadSaveStep("Save.001", loaded, previousItemCount).status.ok) << c.label;
        SaveGame game = loaded;
        game.Header.Money = 5;

        // Comes after the load, so that what fails is the write and not the read before it.
        c.spoil(dir.path() / "Save.001");
        const Status status = WriteSaveStep("Save.001", game, loaded).status;
        EXPECT_FALSE(status.ok) << c.label;
        EXPECT_NE(status.message.find("Save.001"), std::string::npos) << c.label << ": " << status.message;
        EXPECT_NE(status.message.find(c.reason), std::string::npos) << c.label << ": " << status.message;
        // symlink_status does not follow the link, so the folder and the device are skipped and
        // only the read-only file is compared.
        if (fs::is_regular_file(fs::symlink_status(dir.path() / "Save.001"))) {
            EXPECT_EQ(dir.readFile("Save.001"), original) << c.label;
        }
    }
}

// Another program saved the same shape over the file: every byte is
// compared, and its bytes are written over only when the caller says so.
TEST(WriteSaveStep, AFileRewrittenWithTheSameShapeIsWrittenOverOnlyWhenAsked)
{
    TempGameDir dir;
    dir.writeFile("Save.001", test::BuildSave(kSmallShape, 90));
    SaveGame loaded;
    std::int32_t previousItemCount = 0;
    ASSERT_TRUE(ReadSaveStep("Save.001", loaded, previousItemCount).status.ok);
    SaveGame edited = loaded;
    edited.Header.Money = 31337;

    // The first byte of the file and the last one before the second record's extra count, 1176.
    // Neither belongs to a count, so the shape stays the same and only a comparison of the bytes
    // can find the change.
    for (const std::size_t changedAt : {std::size_t{0}, test::OffsetsOf(kSmallShape).characters[1].extraCount - 1}) {
        Bytes theirs = SerializeSaveGame(loaded);
        // Flipping a bit changes the byte whatever its value. Each round starts again from the
        // loaded model, not from what the round before wrote.
        theirs[changedAt] ^= 0x80;
        const Bytes after = test::RandomBytes(30, 91);
        theirs.insert(theirs.end(), after.begin(), after.end());
        dir.writeFile("Save.001", theirs);

        const WriteStepResult refused = WriteSaveStep("Save.001", edited, loaded);
        EXPECT_FALSE(refused.status.ok) << changedAt;
        EXPECT_TRUE(refused.changedOnDisk) << changedAt;
        EXPECT_NE(refused.status.message.find("Save.001"), std::string::npos) << refused.status.message;
        EXPECT_EQ(dir.readFile("Save.001"), theirs) << changedAt;

        const WriteStepResult written = WriteSaveStep("Save.001", edited, loaded, IfChangedOnDisk::Overwrite);
        ASSERT_TRUE(written.status.ok) << written.status.message;
        EXPECT_FALSE(written.changedOnDisk);
        // The other program's changed byte is replaced by the edited layout, but its 30 bytes
        // after the layout stay.
        Bytes expected = SerializeSaveGame(edited);
        expected.insert(expected.end(), after.begin(), after.end());
        EXPECT_EQ(dir.readFile("Save.001"), expected) << changedAt;
    }
}

#ifdef __linux__
// A file whose counts would need more than 256 MB is no save; refused
// before anything is allocated or read (the file is sparse).
TEST(ReadSaveStep, ALayoutBeyondTheLimitIsRefusedUnread)
{
    TempGameDir dir;
    Bytes header = test::BuildSave({0, 0, {}}, 100);
    test::PutInt32(header, 401, 40'000'000); // 320 MB of items
    dir.writeFile("Save.001", header);
    // 330 MiB are more than the 320 MB the items need, so the file is not too short for its count
    // and the limit is the only ground for the refusal.
    fs::resize_file(dir.path() / "Save.001", std::uintmax_t{330} << 20);

    SaveGame game;
    std::int32_t previousItemCount = 7;
    const Status status = ReadSaveStep("Save.001", game, previousItemCount).status;
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("256MB"), std::string::npos) << status.message;
    EXPECT_NE(status.message.find("40000000"), std::string::npos) << status.message;
    // Still the value from before the call, as after any refused read in these tests.
    EXPECT_EQ(previousItemCount, 7);
}
#endif

// The slot number is padded with zeros to three digits.
TEST(SlotFileName, NamesTheSlotsAsTheGameDoes)
{
    EXPECT_EQ(SlotFileName(1), "Save.001");
    EXPECT_EQ(SlotFileName(6), "Save.006");
}

// The command line's read: the model as the window's read step makes it, and
// every byte of the file, those after the layout included.
TEST(ReadWholeSave, KeepsEveryByteAndTheModel)
{
    const TempGameDir dir;
    const Bytes layout = test::BuildSave(kSmallShape, 21);
    Bytes file = layout;
    // Three bytes after the layout: `bytes` has to hold all 1184, while `layoutSize` says that the
    // model ends at 1181.
    file.insert(file.end(), {0xAB, 0xCD, 0xEF});
    dir.writeFile("Save.001", file);

    const WholeReadResult read = ReadWholeSave("Save.001", "Save.001");
    ASSERT_TRUE(read.status.ok) << read.status.message;
    EXPECT_EQ(read.bytes, file);
    EXPECT_EQ(read.layoutSize, layout.size());
    EXPECT_TRUE(test::ModelMatchesBytes(read.game, layout, kSmallShape));
    EXPECT_TRUE(read.file.has_value());
    EXPECT_TRUE(read.notice.empty());
}

// A size equal to kMaxSaveSize is already too large. `tooLarge` sets this case apart from other
// refusals.
TEST(ReadWholeSave, AFileOfTheLimitIsNotReadAndIsNamed)
{
    const TempGameDir dir;
    dir.writeFile("Save.001", test::BuildSave(kSmallShape, 22));
    // Sparse: the size is told before a byte is read.
    fs::resize_file(dir.path() / "Save.001", kMaxSaveSize);

    // The first name is the file to open, the second the one used in messages, so the text below
    // speaks of huge.sav though Save.001 was opened.
    const WholeReadResult read = ReadWholeSave("Save.001", "huge.sav");
    EXPECT_FALSE(read.status.ok);
    EXPECT_TRUE(read.tooLarge);
    EXPECT_EQ(read.status.kind, StatusKind::NotASave);
    EXPECT_EQ(read.status.message, "huge.sav: 파일이 너무 커서 세이브 파일로 읽지 않았습니다");
    EXPECT_TRUE(read.bytes.empty());
}

} // namespace
} // namespace karben
