#include "savedata/SaveFile.h"
#include "fileio/FileExists.h"
#include "savedata/SaveFormat.h"
#include "textconv/AnsiText.h"

#include "support/SaveBytes.h"
#include "windows/WinGameDir.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace karben {
namespace {

using test::Bytes;
using test::SaveShape;
using test::WinGameDir;

// Two items, a character with three extra entries and one without.
const SaveShape kShape{2, 2, {3, 0}};
constexpr std::size_t kTrailingBytes = 20;

// CR, LF and Ctrl-Z are what a file opened in text mode would change or stop
// at; they sit in every kind of field, the name included.
void PutTextModeBytes(Bytes& bytes, std::size_t offset)
{
    test::PutBytes(bytes, offset, "\r\n\x1a\n\r");
}

// A save of kShape with 20 bytes after its layout.
Bytes BuildFixture()
{
    const test::SaveOffsets at = test::OffsetsOf(kShape);
    Bytes bytes = test::BuildSave(kShape, 949);
    const Bytes trailing = test::RandomBytes(kTrailingBytes, 950);
    bytes.insert(bytes.end(), trailing.begin(), trailing.end());

    test::PutInt32(bytes, at.money, 0x0A0D1A0A);
    test::PutInt32(bytes, at.items + 4, 0x1A); // the first item's amount
    // "카르벤", its end, and bytes after the end that must come back as they were.
    test::PutBytes(bytes, at.characters[0].name, std::string("\xC4\xAB\xB8\xA3\xBA\xA5\0", 7));
    PutTextModeBytes(bytes, at.characters[0].name + 7);
    for (const std::size_t offset : {std::size_t{0}, std::size_t{200}, at.characters[0].start + 50,
                                     at.characters[0].extras + 8, at.characters[1].values + 4 * 11, at.end + 5}) {
        PutTextModeBytes(bytes, offset);
    }
    return bytes;
}

class SaveFileSpelledOnDisk : public ::testing::TestWithParam<const wchar_t*> {};

// The menu opens "Save.001"; the game may have written SAVE.001 or save.001.
TEST_P(SaveFileSpelledOnDisk, IsReadAndWrittenByteForByte)
{
    const std::wstring onDisk = GetParam();
    WinGameDir dir;
    const Bytes original = BuildFixture();
    dir.writeFile(onDisk, original);
    const test::SaveOffsets at = test::OffsetsOf(kShape);

    ASSERT_TRUE(FileExists("Save.001"));
    SaveGame game;
    std::int32_t previousItemCount = 0;
    const Status read = ReadSaveStep("Save.001", game, previousItemCount).status;
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(game.Header.Money, 0x0A0D1A0A);
    ASSERT_EQ(game.Items.size(), 2u);
    EXPECT_EQ(game.Items[0].Amount, 0x1A);
    ASSERT_EQ(game.Characters.size(), 2u);
    EXPECT_EQ(AnsiFieldToText(game.Characters[0].Name), "카르벤");
    EXPECT_EQ(game.Characters[0].Extras.size(), 3u);

    // Saved as loaded: not one byte differs, the 20 after the layout included.
    Status written = WriteSaveStep("Save.001", game).status;
    ASSERT_TRUE(written.ok) << written.message;
    EXPECT_EQ(dir.readFile(onDisk), original);

    // Edited: exactly the edited fields change.
    SaveGame edited = game;
    edited.Header.Money = 123456789;
    edited.Items[1].ItemId = 135;
    edited.Characters[1].Stats.Values[9] = -0x0D0A;
    written = WriteSaveStep("Save.001", edited, game).status;
    ASSERT_TRUE(written.ok) << written.message;
    Bytes expected = original;
    test::PutInt32(expected, at.money, 123456789);
    test::PutInt32(expected, at.items + 8, 135);
    test::PutInt32(expected, at.characters[1].values + 4 * 9, -0x0D0A);
    EXPECT_EQ(dir.readFile(onDisk), expected);

    // The same file was rewritten; its spelling and its only entry stay.
    EXPECT_EQ(dir.entries(), std::vector<std::wstring>{onDisk});
}

INSTANTIATE_TEST_SUITE_P(Spellings, SaveFileSpelledOnDisk, ::testing::Values(L"Save.001", L"SAVE.001", L"save.001"));

// The file's identity on its volume: the same after an in-place save.
std::uint64_t FileIndex(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    return known ? (std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow) : 0;
}

// An existing save is rewritten in place, never replaced; a deleted one is
// made under a temporary name and renamed, which on Windows never goes over
// an existing file, and nothing else is left in the folder.
TEST(SaveFileOnWindows, AnExistingSaveStaysTheSameFileADeletedOneComesBackWhole)
{
    WinGameDir dir;
    const Bytes original = BuildFixture();
    dir.writeFile(L"Save.001", original);
    const std::wstring path = dir.path() + L"\\Save.001";
    const std::uint64_t before = FileIndex(path);
    ASSERT_NE(before, 0u);

    SaveGame loaded;
    std::int32_t previousItemCount = 0;
    ASSERT_TRUE(ReadSaveStep("Save.001", loaded, previousItemCount).status.ok);
    SaveGame edited = loaded;
    edited.Header.Money = 4242;
    ASSERT_TRUE(WriteSaveStep("Save.001", edited, loaded).status.ok);
    EXPECT_EQ(FileIndex(path), before);

    ASSERT_TRUE(DeleteFileW(path.c_str()));
    const Status created = WriteSaveStep("Save.001", edited).status;
    ASSERT_TRUE(created.ok) << created.message;
    const Bytes layout = SerializeSaveGame(edited);
    EXPECT_EQ(dir.readFile(L"Save.001"), layout);
    EXPECT_EQ(dir.entries(), std::vector<std::wstring>{L"Save.001"});
}

// Another program saved the same shape over the file: nothing is written
// over it until the caller says so.
TEST(SaveFileOnWindows, AFileRewrittenByAnotherProgramIsWrittenOverOnlyWhenAsked)
{
    WinGameDir dir;
    const Bytes original = BuildFixture();
    dir.writeFile(L"Save.001", original);
    SaveGame loaded;
    std::int32_t previousItemCount = 0;
    ASSERT_TRUE(ReadSaveStep("Save.001", loaded, previousItemCount).status.ok);
    SaveGame edited = loaded;
    edited.Header.Money = 7;

    Bytes theirs = original;
    theirs[10] ^= 0x0D;
    dir.writeFile(L"Save.001", theirs);
    const WriteStepResult refused = WriteSaveStep("Save.001", edited, loaded);
    EXPECT_FALSE(refused.status.ok);
    EXPECT_TRUE(refused.changedOnDisk);
    EXPECT_EQ(dir.readFile(L"Save.001"), theirs);

    const WriteStepResult written = WriteSaveStep("Save.001", edited, loaded, IfChangedOnDisk::Overwrite);
    ASSERT_TRUE(written.status.ok) << written.status.message;
    Bytes expected = SerializeSaveGame(edited);
    expected.insert(expected.end(), original.end() - kTrailingBytes, original.end());
    EXPECT_EQ(dir.readFile(L"Save.001"), expected);
}

TEST(SaveFileOnWindows, AReadOnlyFileLoadsButIsNotSavedOver)
{
    WinGameDir dir;
    const Bytes original = BuildFixture();
    dir.writeFile(L"Save.001", original);
    dir.setAttributes(L"Save.001", FILE_ATTRIBUTE_READONLY);

    SaveGame game;
    std::int32_t previousItemCount = 0;
    const Status read = ReadSaveStep("Save.001", game, previousItemCount).status;
    ASSERT_TRUE(read.ok) << read.message;

    SaveGame edited = game;
    edited.Header.Money = 1;
    const Status written = WriteSaveStep("Save.001", edited, game).status;
    EXPECT_FALSE(written.ok);
    EXPECT_NE(written.message.find("Save.001"), std::string::npos) << written.message;
    EXPECT_EQ(dir.readFile(L"Save.001"), original);
    EXPECT_NE(dir.attributes(L"Save.001") & FILE_ATTRIBUTE_READONLY, 0u);
}

struct LockCase {
    const char* label;
    DWORD share; // what the other program lets others do while it has the file open
    bool loads;
};

// The game (or a backup tool) holding the slot open: each step either works
// or says so, and a refused save leaves every byte as it was.
TEST(SaveFileOnWindows, AFileHeldOpenByAnotherProgramIsNeverHalfWritten)
{
    const std::vector<LockCase> cases = {
        {"others may only read", FILE_SHARE_READ, true},
        {"no sharing at all", 0, false},
    };
    for (const LockCase& c : cases) {
        WinGameDir dir;
        const Bytes original = BuildFixture();
        dir.writeFile(L"Save.001", original);
        SaveGame game;
        std::int32_t previousItemCount = 0;
        ASSERT_TRUE(ReadSaveStep("Save.001", game, previousItemCount).status.ok) << c.label;

        const std::wstring path = dir.path() + L"\\Save.001";
        HANDLE held =
            CreateFileW(path.c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << c.label;

        SaveGame reloaded;
        const Status read = ReadSaveStep("Save.001", reloaded, previousItemCount).status;
        EXPECT_EQ(read.ok, c.loads) << c.label << ": " << read.message;
        if (!read.ok) {
            EXPECT_NE(read.message.find("Save.001"), std::string::npos) << c.label << ": " << read.message;
        }

        SaveGame edited = game;
        edited.Header.Money = 1;
        const Status written = WriteSaveStep("Save.001", edited, game).status;
        EXPECT_FALSE(written.ok) << c.label;
        EXPECT_NE(written.message.find("Save.001"), std::string::npos) << c.label << ": " << written.message;
        CloseHandle(held);
        EXPECT_EQ(dir.readFile(L"Save.001"), original) << c.label;
    }
}

} // namespace
} // namespace karben
