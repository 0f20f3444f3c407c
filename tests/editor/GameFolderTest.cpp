// Where the window finds the game: a save named on the command line, the
// game folder remembered from the last start, "다른 세이브 파일 열기…" and
// "게임 폴더 바꾸기…".

#include "EditorTest.h"
#include "GameFolderFixture.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <filesystem>

namespace karben::test {
namespace {

namespace fs = std::filesystem;

// Adds nothing to the fixture: it gives the plain TEST_F cases a suite name of their own, apart
// from the parameterized suites below.
class GameFolderTest : public GameFolderFixture {};

// The game kept in a folder whose name has Hangul and a space.
const fs::path kGame = fs::path(u8"게임 폴더");

// One way of naming a save at the start. A row needs tableBeside or remembered: with neither,
// there would be no item table for the window to find.
struct SavePathCase {
    const char* name;
    bool relative;    // named from the folder the program starts in
    bool backslashes; // Windows only: "Z:\...\Save.002"
    bool tableBeside; // the save's folder holds the item table
    bool remembered;  // a game folder was remembered by an earlier start
};

// GoogleTest finds this by the argument's namespace and prints the label in a failure, where it
// would otherwise dump the struct's bytes.
void PrintTo(const SavePathCase& c, std::ostream* out)
{
    *out << c.name;
}

class StartWithSaveTest : public GameFolderFixture, public ::testing::WithParamInterface<SavePathCase> {};

// Each row lays out the folders, starts the window with one argument, then tells by the item name
// and the current folder which table was picked.
TEST_P(StartWithSaveTest, OpensTheSaveAndUsesItsFolder)
{
    const SavePathCase& c = GetParam();
#ifndef _WIN32
    if (c.backslashes) {
        GTEST_SKIP() << "Windows paths only on Windows";
    }
#endif
    // "loose" never gets a table, so a save in it has to borrow the names from the remembered
    // folder.
    const fs::path saveFolder = c.tableBeside ? kGame : fs::path("loose");
    if (c.tableBeside) {
        writeTable(kGame, {{5, kGaGgak}});
    }
    if (c.remembered) {
        // An empty table still makes "elsewhere" a game folder. It has no name for id 5, so the
        // row reads "Item 5", while the table in kGame would give "가갂".
        writeTable("elsewhere", {});
        rememberFolder(pathOf("elsewhere"));
    }
    writeSaveAt(saveFolder / "Save.002", 5);
    // A neighbour with another item: had this one been opened instead, the row would read "Item 7"
    // in either layout.
    writeSaveAt(saveFolder / "Save.003", 7);

    // A relative argument is resolved from the current folder, so this must be the test's folder
    // when the program starts. The start then moves the current folder to the game's.
    QString argument =
        c.relative ? QString::fromStdString((saveFolder / "Save.002").string()) : pathOf(saveFolder / "Save.002");
    if (c.backslashes) {
        argument = QDir::toNativeSeparators(argument);
        // Guards the case itself: without a backslash in the argument the row would pass while
        // repeating "Absolute".
        ASSERT_TRUE(argument.contains(QLatin1Char('\\')));
    }
    ASSERT_TRUE(startWith({argument}));
    expectNoMessages();
    EXPECT_TRUE(m_editor->isVisible());
    EXPECT_EQ(title(), LoadedTitle(2));
    // A save named by path is reported by its full native path, even when the argument was
    // relative. A slot gives only the bare name, such as "Save.003".
    EXPECT_EQ(QString::fromStdString(m_editor->currentFile()),
              QDir::toNativeSeparators(pathOf(saveFolder / "Save.002")));

    if (c.tableBeside) {
        // Its folder is the game folder: the table, the slots, the settings.
        EXPECT_EQ(itemName(0), QStringLiteral("가갂"));
        // QFileInfo compares the places the paths lead to, not their text, so two spellings of one
        // folder still match.
        EXPECT_EQ(QFileInfo(QDir::currentPath()), QFileInfo(pathOf(kGame)));
        EXPECT_EQ(QFileInfo(rememberedFolder()), QFileInfo(pathOf(kGame)));
    } else {
        // No table beside it: the remembered game folder's.
        EXPECT_EQ(itemName(0), QStringLiteral("Item 5"));
        EXPECT_EQ(QFileInfo(QDir::currentPath()), QFileInfo(pathOf("elsewhere")));
    }
}

INSTANTIATE_TEST_SUITE_P(Start, StartWithSaveTest,
                         ::testing::Values(SavePathCase{"Absolute", false, false, true, false},
                                           SavePathCase{"Relative", true, false, true, false},
                                           SavePathCase{"WindowsBackslashes", false, true, true, false},
                                           SavePathCase{"NoTableBesideUsesRemembered", false, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening a save by path must also make its folder the one the slots look in. Only kGame holds a
// Save.003, and its item 7 is not in the table, so "Item 7" shows that this file was read.
TEST_F(GameFolderTest, StartWithASaveThenSlotsMeanItsFolder)
{
    writeTable(kGame, {{5, kGaGgak}});
    writeSaveAt(kGame / "Save.002", 5);
    writeSaveAt(kGame / "Save.003", 7);
    ASSERT_TRUE(startWith({pathOf(kGame / "Save.002")}));
    openSlot(3);
    expectNoMessages();
    EXPECT_EQ(title(), LoadedTitle(3));
    EXPECT_EQ(m_editor->currentFile(), "Save.003");
    EXPECT_EQ(itemName(0), QStringLiteral("Item 7"));
}

TEST_F(GameFolderTest, StartWithANonSaveShowsTheSlotMessageAndStaysInTheDesignState)
{
    writeTable(kGame, {});
    m_dir.writeFile(kGame / "Save.004", Bytes{1, 2, 3});
    // The same three bytes as Save.004, so the two files fail to load for the same reason and
    // their messages can differ only in the name.
    m_dir.writeFile(kGame / "short", Bytes{1, 2, 3});
    ASSERT_TRUE(startWith({pathOf(kGame / "short")}));
    const std::vector<CaughtMessage> named = takeMessages();
    openSlot(4);
    const std::vector<CaughtMessage> slot = takeMessages();
    ASSERT_EQ(named.size(), 1u);
    ASSERT_EQ(slot.size(), 1u);
    // The slot's message serves as the pattern: with "Save.004" replaced by the full native path,
    // it must equal the message for the named file. The test thus needs no copy of the wording.
    EXPECT_EQ(
        named[0].text,
        QString(slot[0].text).replace(QStringLiteral("Save.004"), QDir::toNativeSeparators(pathOf(kGame / "short"))));
    // The title without a file in brackets and the empty current file show that neither failed
    // load left anything open.
    EXPECT_EQ(title(), QStringLiteral("카르벤 에디터 by 하랑소"));
    EXPECT_EQ(m_editor->currentFile(), "");
}

// Started with no argument where there is no item table (the desktop menu
// starts in the home folder).
enum class Settings {
    None,          // nothing remembered
    Remembered,    // the game folder, still holding the table
    Gone,          // a folder that has lost its table
    Damaged,       // bytes that are no settings file
    NotAFile,      // a folder where the file should be: unreadable, unwritable
    FolderIsAFile, // the config folder cannot be made: unwritable
};

// One state of the settings at a start with no argument, and whether it alone is enough to find
// the game.
struct NoTableCase {
    const char* name;
    Settings settings;
    bool usesRemembered; // else the message, then the folder dialog
};

void PrintTo(const NoTableCase& c, std::ostream* out)
{
    *out << c.name;
}

class StartWithoutTableTest : public GameFolderFixture, public ::testing::WithParamInterface<NoTableCase> {};

// Every row must end in the same place, with kGame current and slot 1 showing "가갂". What differs
// is the way there: silently through the settings, or through one message and one folder dialog.
TEST_P(StartWithoutTableTest, UsesTheRememberedFolderOrAsksForOne)
{
    const NoTableCase& c = GetParam();
    writeTable(kGame, {{5, kGaGgak}});
    writeSaveAt(kGame / "Save.001", 5);
    const QString game = pathOf(kGame);
    switch (c.settings) {
    case Settings::None:
        break;
    case Settings::Remembered:
        rememberFolder(game);
        break;
    case Settings::Gone:
        rememberFolder(pathOf("old"));
        // The remembered folder does exist, so it must be turned down for lacking the table, not
        // for being missing.
        fs::create_directories(m_dir.path() / "old");
        break;
    case Settings::Damaged:
        writeSettingsBytes(QByteArray("\xff\xfe[\x01GameFolder\n\x00=\x80\x81", 16));
        break;
    case Settings::NotAFile:
        // mkpath makes a folder at the settings file's own path, along with its parents, so no
        // file can be opened or created there.
        ASSERT_TRUE(QDir().mkpath(settingsFile()));
        break;
    case Settings::FolderIsAFile: {
        // Opening for writing creates a plain file where the settings' folder would go, so that
        // folder can no longer be made. The braces give the QFile a scope in which it is closed
        // before the window starts. Had the folder already existed, the open would fail and the
        // ASSERT_ would stop the test.
        QFile blocker(QFileInfo(settingsFile()).absolutePath());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        break;
    }
    }

    // The dialog comes up inside startWith, so its answer has to be queued before the call. The
    // remembered row queues none, and takeDialogs() below checks that none was asked for.
    if (!c.usesRemembered) {
        answerNextDialog(game);
    }
    ASSERT_TRUE(startWith({}));
    const std::vector<CaughtMessage> messages = takeMessages();
    if (c.usesRemembered) {
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(takeDialogs().empty());
    } else {
        // Exactly one of each: unusable settings must not add a message of their own to the one
        // about the missing table.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, QStringLiteral("data\\item.itm not found!!"));
        const std::vector<AskedDialog> dialogs = takeDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].dialog, PathDialog::GameFolder);
    }
    EXPECT_TRUE(m_editor->isVisible());
    EXPECT_EQ(QFileInfo(QDir::currentPath()), QFileInfo(game));
    openSlot(1);
    EXPECT_EQ(title(), LoadedTitle(1));
    EXPECT_EQ(itemName(0), QStringLiteral("가갂"));

    // Remembered for the next start wherever the settings can be written.
    if (c.settings != Settings::NotAFile && c.settings != Settings::FolderIsAFile) {
        EXPECT_EQ(QFileInfo(rememberedFolder()), QFileInfo(game));
    }
}

INSTANTIATE_TEST_SUITE_P(Start, StartWithoutTableTest,
                         ::testing::Values(NoTableCase{"NothingRemembered", Settings::None, false},
                                           NoTableCase{"Remembered", Settings::Remembered, true},
                                           NoTableCase{"RememberedFolderLostItsTable", Settings::Gone, false},
                                           NoTableCase{"DamagedSettings", Settings::Damaged, false},
                                           NoTableCase{"SettingsFileIsAFolder", Settings::NotAFile, false},
                                           NoTableCase{"ConfigFolderIsAFile", Settings::FolderIsAFile, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two answers are used in order: "empty" is refused with a second message and the dialog comes
// back, then the empty answer cancels it. startWith returns false, the window stays hidden, and
// the refused folder is not remembered.
TEST_F(GameFolderTest, APickedFolderWithoutTheTableIsRefusedAndAskedAgain)
{
    writeTable(kGame, {});
    fs::create_directories(m_dir.path() / "empty");
    answerNextDialog(pathOf("empty"));
    answerNextDialog({}); // Cancel ends the program
    EXPECT_FALSE(startWith({}));
    const std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, QStringLiteral("data\\item.itm not found!!"));
    EXPECT_TRUE(messages[1].text.contains(QDir::toNativeSeparators(pathOf("empty")))) << messages[1].text.toStdString();
    EXPECT_TRUE(messages[1].text.contains(QStringLiteral("data\\item.itm"))) << messages[1].text.toStdString();
    EXPECT_FALSE(m_editor->isVisible());
    EXPECT_TRUE(rememberedFolder().isEmpty());
}

// The remembered kGame has a table and would work, so a start that fell back on it would succeed.
// The one message, the one dialog and the false result show that the folder in the argument was
// the one tried.
TEST_F(GameFolderTest, AFolderNamedOnTheCommandLineIsNotSwappedForTheRememberedOne)
{
    writeTable(kGame, {});
    rememberFolder(pathOf(kGame));
    fs::create_directories(m_dir.path() / "empty");
    answerNextDialog({});
    EXPECT_FALSE(startWith({pathOf("empty")}));
    ASSERT_EQ(takeMessages().size(), 1u);
    EXPECT_EQ(takeDialogs().size(), 1u);
}

// "다른 세이브 파일 열기…": a save from anywhere, its names from its own
// folder's table when it has one.
struct OtherSaveCase {
    const char* name;
    bool ownTable;
    // The name expected for item 5 in UTF-8: "아린" from the save's own table, "가갂" from the game
    // folder's.
    const char* itemName;
};

void PrintTo(const OtherSaveCase& c, std::ostream* out)
{
    *out << c.name;
}

class OpenOtherSaveTest : public GameFolderFixture, public ::testing::WithParamInterface<OtherSaveCase> {};

// Both tables name the same id 5 differently, so the name in the first row tells which table is in
// use at each step.
TEST_P(OpenOtherSaveTest, OpensItWithTheRightTableAndKeepsTheSlots)
{
    const OtherSaveCase& c = GetParam();
    writeTable(kGame, {{5, kGaGgak}});
    writeSaveAt(kGame / "Save.001", 5);
    if (c.ownTable) {
        writeTable("copy", {{5, kArin}});
    }
    writeSaveAt(fs::path("copy") / "Save.003", 5);
    ASSERT_TRUE(startWith({pathOf(kGame)}));
    // Taken once everything is laid out and the window is up. Nothing is saved after this, so the
    // comparison at the end catches any file that merely opening saves would write, change or
    // remove.
    const Snapshot before = snapshot();

    answerNextDialog(pathOf(fs::path("copy") / "Save.003"));
    menuEntry(QStringLiteral("mnuOpenOther"))->trigger();
    const std::vector<AskedDialog> dialogs = takeDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].dialog, PathDialog::SaveFile);
    EXPECT_EQ(QFileInfo(dialogs[0].startFolder), QFileInfo(pathOf(kGame)));
    expectNoMessages();
    EXPECT_EQ(title(), LoadedTitle(3));
    EXPECT_EQ(itemName(0), QString::fromUtf8(c.itemName));

    // The slots still mean the game folder's files, with its table.
    openSlot(1);
    // The bare name and "가갂" show that opening the other save changed neither the folder the slots
    // look in nor, for good, the table: with "OwnTable" the names have to switch back from "아린".
    EXPECT_EQ(m_editor->currentFile(), "Save.001");
    EXPECT_EQ(itemName(0), QStringLiteral("가갂"));
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Menu, OpenOtherSaveTest,
                         ::testing::Values(OtherSaveCase{"OwnTable", true, "아린"},
                                           OtherSaveCase{"NoTableThere", false, "가갂"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An answer to the question about unsaved edits, and whether the menu action then goes ahead. Both
// tests below run with each row.
struct AskFirstCase {
    const char* name;
    Answer answer;
    bool opened;
};

void PrintTo(const AskFirstCase& c, std::ostream* out)
{
    *out << c.name;
}

class MenuAsksFirstTest : public GameFolderFixture, public ::testing::WithParamInterface<AskFirstCase> {};

TEST_P(MenuAsksFirstTest, OpenOtherSaveAsksAboutUnsavedEdits)
{
    const AskFirstCase& c = GetParam();
    writeTable(kGame, {});
    writeSaveAt(kGame / "Save.001", 5);
    writeSaveAt(fs::path("copy") / "Save.003", 7);
    ASSERT_TRUE(startWith({pathOf(kGame / "Save.001")}));
    typeInto(QStringLiteral("Text1"), QStringLiteral("777"));
    ASSERT_EQ(title(), LoadedTitle(1, true));

    // Both answers are queued before the trigger, since dialog and question come up inside it. The
    // dialog goes first: as CancelledDialogsChangeNothing checks, cancelling it means the question
    // is never asked.
    answerNextDialog(pathOf(fs::path("copy") / "Save.003"));
    answerNext(c.answer);
    menuEntry(QStringLiteral("mnuOpenOther"))->trigger();
    const std::vector<Question> questions = takeQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].choices, (std::vector<Answer>{Answer::Save, Answer::Discard, Answer::Cancel}));
    // With Discard the other save is loaded and the box shows its 0. With Cancel the old title
    // keeps its mark for edits and the box keeps 777.
    EXPECT_EQ(title(), c.opened ? LoadedTitle(3) : LoadedTitle(1, true));
    EXPECT_EQ(box(QStringLiteral("Text1"))->text(), c.opened ? QStringLiteral("0") : QStringLiteral("777"));
}

TEST_P(MenuAsksFirstTest, ChangeGameFolderAsksAboutUnsavedEdits)
{
    const AskFirstCase& c = GetParam();
    writeTable(kGame, {{5, kGaGgak}});
    writeTable("other", {{5, kArin}});
    writeSaveAt(kGame / "Save.001", 5);
    // The same slot name with another item: if the window took up this file in place of the open
    // one, the row would read "Item 9".
    writeSaveAt(fs::path("other") / "Save.001", 9);
    ASSERT_TRUE(startWith({pathOf(kGame / "Save.001")}));
    typeInto(QStringLiteral("Text1"), QStringLiteral("777"));

    answerNextDialog(pathOf("other"));
    answerNext(c.answer);
    menuEntry(QStringLiteral("mnuGameFolder"))->trigger();
    ASSERT_EQ(takeQuestions().size(), 1u);
    expectNoMessages();
    const QString expectedFolder = pathOf(c.opened ? fs::path("other") : kGame);
    // Cancel must stop the whole change, not just the reread: the current folder stays kGame
    // although "other" was picked and has a table.
    EXPECT_EQ(QFileInfo(QDir::currentPath()), QFileInfo(expectedFolder));
    // The open save stays open, read again when the edits were dropped.
    EXPECT_EQ(title(), LoadedTitle(1, !c.opened));
    // The same in both rows: the open save is still the one from kGame and keeps that folder's
    // names, even after "other" has become the game folder. Its table would give "아린".
    EXPECT_EQ(itemName(0), QStringLiteral("가갂"));
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuAsksFirstTest,
                         ::testing::Values(AskFirstCase{"Discard", Answer::Discard, true},
                                           AskFirstCase{"Cancel", Answer::Cancel, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// No save is open here, so the change needs no question. Both folders hold a Save.002 with item 5,
// and "아린" can only come from the table in "other". The snapshots show that the move itself writes
// nothing in either folder.
TEST_F(GameFolderTest, ChangeGameFolderMovesTheSlotsAndIsRemembered)
{
    writeTable(kGame, {{5, kGaGgak}});
    writeTable("other", {{5, kArin}});
    writeSaveAt(kGame / "Save.002", 5);
    writeSaveAt(fs::path("other") / "Save.002", 5);
    ASSERT_TRUE(startWith({pathOf(kGame)}));
    const Snapshot before = snapshot();

    answerNextDialog(pathOf("other"));
    menuEntry(QStringLiteral("mnuGameFolder"))->trigger();
    expectNoMessages();
    const std::vector<AskedDialog> dialogs = takeDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].dialog, PathDialog::GameFolder);
    EXPECT_EQ(QFileInfo(rememberedFolder()), QFileInfo(pathOf("other")));

    openSlot(2);
    EXPECT_EQ(title(), LoadedTitle(2));
    EXPECT_EQ(itemName(0), QStringLiteral("아린"));
    EXPECT_EQ(snapshot(), before);
}

// Unlike at the start, the window already has a working folder, so a refused pick costs one
// message and everything stays as it was. The current folder, the remembered one and slot 2 are
// each checked, and the item 9 in "notgame" would show up as "Item 9".
TEST_F(GameFolderTest, AFolderWithoutTheTableChangesNothing)
{
    writeTable(kGame, {{5, kGaGgak}});
    writeSaveAt(kGame / "Save.002", 5);
    writeSaveAt(fs::path("notgame") / "Save.002", 9);
    ASSERT_TRUE(startWith({pathOf(kGame / "Save.002")}));

    answerNextDialog(pathOf("notgame"));
    menuEntry(QStringLiteral("mnuGameFolder"))->trigger();
    const std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QDir::toNativeSeparators(pathOf("notgame"))))
        << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("data\\item.itm"))) << messages[0].text.toStdString();
    EXPECT_EQ(QFileInfo(QDir::currentPath()), QFileInfo(pathOf(kGame)));
    EXPECT_EQ(QFileInfo(rememberedFolder()), QFileInfo(pathOf(kGame)));
    openSlot(2);
    EXPECT_EQ(itemName(0), QStringLiteral("가갂"));
}

// Hangul and spaces in the folder and in the save's own name (a copy the
// player named): read, saved in place, no temporary file left.
TEST_F(GameFolderTest, ASaveWithAHangulNameIsOpenedAndSavedInPlace)
{
    writeTable(kGame, {{5, kGaGgak}});
    const fs::path copy = kGame / fs::path(u8"세이브 사본.003");
    writeSaveAt(copy, 5);
    ASSERT_TRUE(startWith({pathOf(kGame)}));
    answerNextDialog(pathOf(copy));
    menuEntry(QStringLiteral("mnuOpenOther"))->trigger();
    expectNoMessages();
    // This name is not one of the numbered slots, so the title carries the file's own name in the
    // brackets.
    EXPECT_EQ(title(), QStringLiteral("카르벤 에디터 by 하랑소 [세이브 사본.003]"));
    EXPECT_EQ(itemName(0), QStringLiteral("가갂"));

    const Snapshot before = snapshot();
    typeInto(QStringLiteral("Text1"), QStringLiteral("1234"));
    clickSave();
    expectNoMessages();
    const Snapshot after = snapshot();
    // An equal number of files means the save left nothing extra beside the copy.
    ASSERT_EQ(after.size(), before.size());
    const Bytes saved = m_dir.readFile(copy);
    // `copy` is relative to the test's folder, as the snapshot's keys are, so it finds its own old
    // bytes. They must differ, or the typed 1234 was not written, while the size must hold.
    EXPECT_NE(saved, before.at(copy.string()));
    EXPECT_EQ(saved.size(), before.at(copy.string()).size());
}

TEST_F(GameFolderTest, CancelledDialogsChangeNothing)
{
    writeTable(kGame, {});
    writeSaveAt(kGame / "Save.002", 5);
    ASSERT_TRUE(startWith({pathOf(kGame / "Save.002")}));
    typeInto(QStringLiteral("Text1"), QStringLiteral("777"));
    // One empty answer for each of the two menu entries triggered below; an empty path stands for
    // Cancel.
    answerNextDialog({});
    answerNextDialog({});
    menuEntry(QStringLiteral("mnuOpenOther"))->trigger();
    menuEntry(QStringLiteral("mnuGameFolder"))->trigger();
    // Nothing asked about the edits: nothing would have dropped them.
    EXPECT_TRUE(takeQuestions().empty());
    expectNoMessages();
    EXPECT_EQ(title(), LoadedTitle(2, true));
}

} // namespace
} // namespace karben::test
