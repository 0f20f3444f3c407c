// The way back in the window: "저장" keeps the file's content as a version,
// "이전 버전으로 되돌리기…" lists them and puts the picked one back after
// asking, and a version that cannot be kept stops the save until the player
// says to save without one. The dialog works from the keyboard and names
// itself to a screen reader.

#include "EditorTest.h"
#include "editor/commands/VersionDialog.h"
#include "fileio/Sha256.h"
#include "support/DataFolder.h"
#include "support/StateFolder.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <fstream>

namespace karben::test {
namespace {

namespace fs = std::filesystem;

// Drives saving and restoring through the editor window, then the version dialog by itself. The
// fixture replaces the version list with a callback that records what it was offered and answers
// from m_pick, so no dialog has to be operated in the window tests. A test opens a slot, types and
// saves to create versions, then triggers the menu entry. Answers to questions are queued before
// the command that asks, because the question comes up inside that command. The VersionDialogTest
// cases build the dialog directly from made-up records and send it real key presses.
class RestoreVersionTest : public EditorTest {
protected:
    // m_dir belongs to the base class, so it already exists when the two folders are placed below
    // it.
    RestoreVersionTest() : m_state(m_dir.path() / "state"), m_data(m_dir.path() / "data-home")
    {
        // The setter hands back the callback it replaces, which is kept for the destructor. The
        // lambda captures this, so it must not stay installed longer than the fixture lives.
        m_previousPicker =
            setVersionPickSink([this](QWidget*, const std::string& file, const std::vector<VersionRecord>& versions) {
                // Recorded before picking, so a list that is cancelled counts as shown too.
                m_pickedFrom.push_back({file, versions});
                // Without an m_pick the list counts as cancelled; calling an empty std::function
                // would throw.
                return m_pick ? m_pick(versions) : std::nullopt;
            });
    }
    ~RestoreVersionTest() override { (void)setVersionPickSink(std::move(m_previousPicker)); }

    [[nodiscard]] QAction* restoreEntry() const { return control<QAction>(QStringLiteral("mnuRestoreVersion")); }
    // Resolves the bare file name against the current directory, so it depends on that being the
    // folder the editor saves in. The check is an EXPECT because a fatal assertion cannot be used
    // in a function that returns a value.
    [[nodiscard]] static std::vector<VersionRecord> versionsOf(const std::string& file)
    {
        Status status;
        std::vector<VersionRecord> versions = ListVersions(fs::absolute(file), status);
        EXPECT_TRUE(status.ok) << status.message;
        return versions;
    }

    struct Picked {
        std::string file;
        std::vector<VersionRecord> versions;
    };
    std::vector<Picked> m_pickedFrom;
    // Plays the player at the list: returns the number of the chosen version, or nullopt for
    // cancel.
    std::function<std::optional<std::uint64_t>(const std::vector<VersionRecord>&)> m_pick;

private:
    StateFolder m_state;
    DataFolder m_data;
    VersionPickSink m_previousPicker;
};

TEST_F(RestoreVersionTest, ASaveKeepsTheFileAndTheEntryPutsItBack)
{
    const BuiltSave built = openItems({{5, 3}});
    EXPECT_FALSE(restoreEntry()->isEnabled()) << "no versions yet";
    typeInto(QStringLiteral("Text1"), QStringLiteral("77"));
    clickSave();
    ASSERT_TRUE(takeMessages().empty());
    // Taken before the restore overwrites the file; the last check needs these bytes to recognise
    // the version the restore keeps.
    const Bytes saved = readSave(1);
    std::vector<VersionRecord> versions = versionsOf("Save.001");
    ASSERT_EQ(versions.size(), 1u);
    // The version holds the file as it was before the save, not what the save wrote.
    EXPECT_EQ(Sha256Text(versions[0].sha256), Sha256Hex(built.bytes));
    EXPECT_TRUE(restoreEntry()->isEnabled());

    m_pick = [](const std::vector<VersionRecord>& listed) { return listed.at(0).number; };
    answerNext(Answer::Restore);
    restoreEntry()->trigger();
    ASSERT_EQ(m_pickedFrom.size(), 1u);
    EXPECT_EQ(m_pickedFrom[0].file, "Save.001");
    const std::vector<Question> asked = takeQuestions();
    ASSERT_EQ(asked.size(), 1u);
    // versions still holds the list from before the restore, so its first entry is the one that
    // was picked.
    EXPECT_EQ(asked[0].text,
              QStringLiteral("Save.001을 %1의 내용으로 되돌릴까요? 지금 내용은 이전 버전으로 남습니다.")
                  .arg(versionTime(versions[0])));
    EXPECT_EQ(asked[0].choices, (std::vector<Answer>{Answer::Restore, Answer::Cancel}));
    EXPECT_EQ(asked[0].defaultAnswer, Answer::Cancel);
    EXPECT_EQ(readSave(1), built.bytes);
    // Read again: the money box shows the restored file's.
    EXPECT_EQ(box(QStringLiteral("Text1"))->text(), QStringLiteral("8"));
    EXPECT_EQ(title(), LoadedTitle(1));
    versions = versionsOf("Save.001");
    // The restore kept a version of its own: the content with money 77 now comes first, and the
    // original moves to second place.
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(Sha256Text(versions[0].sha256), Sha256Hex(saved));
    EXPECT_TRUE(takeMessages().empty());
}

TEST_F(RestoreVersionTest, CancelInTheListOrAtTheQuestionChangesNothing)
{
    openItems({{5, 3}});
    typeInto(QStringLiteral("Text1"), QStringLiteral("77"));
    clickSave();
    const Bytes saved = readSave(1);

    // No answer is queued for this round, since cancelling in the list should end it before a
    // question.
    m_pick = [](const std::vector<VersionRecord>&) { return std::nullopt; };
    restoreEntry()->trigger();
    m_pick = [](const std::vector<VersionRecord>& listed) { return listed.at(0).number; };
    answerNext(Answer::Cancel);
    restoreEntry()->trigger();
    EXPECT_EQ(m_pickedFrom.size(), 2u);
    EXPECT_EQ(readSave(1), saved);
    // Still only the version from the save: a restore that is called off keeps nothing.
    EXPECT_EQ(versionsOf("Save.001").size(), 1u);
    EXPECT_EQ(box(QStringLiteral("Text1"))->text(), QStringLiteral("77"));
}

TEST_F(RestoreVersionTest, UnsavedEditsAreAskedAboutFirst)
{
    const BuiltSave built = openItems({{5, 3}});
    typeInto(QStringLiteral("Text1"), QStringLiteral("77"));
    clickSave();
    typeInto(QStringLiteral("Text1"), QStringLiteral("99"));
    // The list runs from newest to oldest, so back() is the content from before the first save,
    // however many versions follow.
    m_pick = [](const std::vector<VersionRecord>& listed) { return listed.back().number; };
    // This answers the question about unsaved edits, so the list is never reached.
    answerNext(Answer::Cancel);
    restoreEntry()->trigger();
    EXPECT_TRUE(m_pickedFrom.empty());
    EXPECT_EQ(title(), LoadedTitle(1, true));

    // "저장" first: its own version is in the list then.
    answerNext(Answer::Save);
    // Answers are used in order: Save goes to the question about the edits, Restore to the one
    // after the list.
    answerNext(Answer::Restore);
    restoreEntry()->trigger();
    ASSERT_EQ(m_pickedFrom.size(), 1u);
    // The first save kept the original and the second kept the content with money 77.
    EXPECT_EQ(m_pickedFrom[0].versions.size(), 2u);
    EXPECT_EQ(readSave(1), built.bytes);
    const std::vector<Question> asked = takeQuestions();
    // One from the cancelled round and two from this one, as the questions were not taken in
    // between. Index 1 is therefore the second question about the edits.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].choices, (std::vector<Answer>{Answer::Save, Answer::Discard, Answer::Cancel}));
}

TEST_F(RestoreVersionTest, AVersionThatCannotBeKeptStopsTheSaveUntilThePlayerSaysOtherwise)
{
    const BuiltSave built = openItems({{5, 3}});
    const fs::path versions = VersionsFolder();
    fs::create_directories(versions.parent_path());
    // An ordinary file now stands where the versions folder belongs, so nothing can be stored
    // under that path. Only the parent folder was created above.
    std::ofstream(versions) << "not a folder";
    typeInto(QStringLiteral("Text1"), QStringLiteral("77"));

    answerNext(Answer::Cancel);
    clickSave();
    std::vector<Question> asked = takeQuestions();
    ASSERT_EQ(asked.size(), 1u);
    // Compared only up to the last colon, as the reason that follows is not fixed here.
    EXPECT_TRUE(asked[0].text.startsWith(
        QStringLiteral("Save.001 파일을 저장할 수 없습니다: 지금 내용을 이전 버전으로 ") +
        QString::fromStdString(versions.string()) + QStringLiteral(" 폴더에 남기지 못했습니다: ")))
        << asked[0].text.toStdString();
    EXPECT_EQ(asked[0].choices, (std::vector<Answer>{Answer::SaveWithoutVersion, Answer::Cancel}));
    EXPECT_EQ(asked[0].defaultAnswer, Answer::Cancel);
    EXPECT_EQ(readSave(1), built.bytes);
    EXPECT_EQ(title(), LoadedTitle(1, true)) << "the edits stay";
    EXPECT_TRUE(takeMessages().empty());

    // The obstacle is still in place, so this save succeeds only by going without a version.
    answerNext(Answer::SaveWithoutVersion);
    clickSave();
    EXPECT_EQ(GetInt32(readSave(1), built.offsets.money), 77);
    EXPECT_EQ(title(), LoadedTitle(1));
    EXPECT_TRUE(takeMessages().empty());
}

// The layout, then a sparse tail the game never reads: too large to keep.
TEST_F(RestoreVersionTest, AFileTooLargeToKeepIsSaidSoBeforeWriting)
{
    const BuiltSave built = openItems({{5, 3}});
    // One byte over the limit: 256 × 1024 × 1024 is 268435456, and the message below names
    // 268435457. The file grows after it was opened, leaving its leading bytes as they were.
    fs::resize_file(m_dir.path() / "Save.001", kVersionsTotalBytes + 1);
    typeInto(QStringLiteral("Text1"), QStringLiteral("77"));
    answerNext(Answer::Cancel);
    clickSave();
    const std::vector<Question> asked = takeQuestions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.startsWith(QStringLiteral(
        "Save.001 파일을 저장할 수 없습니다: 파일이 268435457바이트라서 이전 버전으로 남길 수 있는 크기(256MB)를 "
        "넘습니다. 파일은 바꾸지 않았습니다.")))
        << asked[0].text.toStdString();
    // Only the original length is read back, to avoid loading the whole enlarged file.
    Bytes head(built.bytes.size());
    std::ifstream(m_dir.path() / "Save.001", std::ios::binary)
        .read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head, built.bytes);
    EXPECT_EQ(title(), LoadedTitle(1, true));
}

std::vector<VersionRecord> ThreeVersions()
{
    std::vector<VersionRecord> versions;
    // Counts 3, 2, 1 to give the newest first, the order the dialog tests expect. The unsigned
    // counter reaches 0 and stops there, without wrapping.
    for (std::uint64_t number = 3; number >= 1; --number) {
        VersionRecord version;
        version.number = number;
        // A higher number gets a later time, so numbers and times agree on which version is
        // newest.
        version.keptAt = 1'800'000'000'000 + static_cast<std::int64_t>(number) * 60'000;
        version.size = 1000 * number;
        version.preview = "가람 · 소지금 " + std::to_string(number) + " · 아이템 1개";
        versions.push_back(version);
    }
    return versions;
}

class VersionDialogTest : public ::testing::Test {};

TEST_F(VersionDialogTest, TheKeyboardPicksAndTheScreenReaderReadsEachRow)
{
    const std::vector<VersionRecord> versions = ThreeVersions();
    VersionDialog dialog(nullptr, "Save.001", versions);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("versionList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("이전 버전으로 되돌리기"));
    // The list has the focus from the start, so the arrow keys work without pressing Tab first.
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(dialog.picked(), 3u) << "the newest first";

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Save.001의 이전 버전"));
    // The caption's mnemonic leads to the list.
    auto* caption = dialog.findChild<QLabel*>();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->buddy(), list);
    const QTreeWidgetItem* first = list->topLevelItem(0);
    // One column carries the text for the entire row: time, preview and size. Version 3 has size
    // 1000 × 3, read as 3,000 with a separator.
    EXPECT_EQ(first->data(1, Qt::AccessibleTextRole).toString(),
              versionTime(versions[0]) + QStringLiteral(", 가람 · 소지금 3 · 아이템 1개, 3,000바이트"));

    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(dialog.picked(), 2u);
    auto* restore = dialog.findChild<QPushButton*>(QStringLiteral("versionRestore"));
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(restore->text(), QStringLiteral("되돌리기"));
    EXPECT_TRUE(restore->isDefault());
    // Return is sent to the list, not the button, and must still accept the dialog with the row
    // chosen by the arrow key.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.picked(), 2u);
}

TEST_F(VersionDialogTest, EscapeCancels)
{
    VersionDialog dialog(nullptr, "Save.001", ThreeVersions());
    dialog.show();
    QTest::keyClick(dialog.findChild<QTreeWidget*>(QStringLiteral("versionList")), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Closing only hides the dialog, which lives until the end of the test, so its buttons can
    // still be found.
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("versionCancel"))->text(), QStringLiteral("취소"));
}

} // namespace
} // namespace karben::test
