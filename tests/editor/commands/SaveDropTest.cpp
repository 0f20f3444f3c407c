// Files dropped on the window: one save opens wherever it lands, anything
// else is refused with a reason, and text drops stay text.

#include "GameFolderFixture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <memory>

namespace karben::test {
namespace {

namespace fs = std::filesystem;

// Drives the editor window with synthetic drag and drop events and checks what it shows, asks and
// reports afterwards. The parameterized test takes each row of the table at the end through one
// sequence: load slot 1, perhaps type an edit, record the state, drop, then compare. Two further
// tests reuse the same helpers for a plain text drop and for drops under a modal dialog. Expected
// answers have to be queued before the action that raises the question, and the state recorded
// after the edit.
enum class Dropped { OneSave, TwoFiles, Folder, NonSave, WebAddress };

struct DropCase {
    const char* name;
    Dropped dropped;
    bool edited;      // unsaved edits before the drop
    bool onValueBox;  // dropped on a character's value box, else on empty space
    bool opens;       // the dropped save is then shown
    const char* says; // part of the one message, if any
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of the raw bytes of the struct.
void PrintTo(const DropCase& c, std::ostream* out)
{
    *out << c.name;
}

// The non-parameterized tests below use this fixture too, so the helpers must not call GetParam().
class SaveDropTest : public GameFolderFixture, public ::testing::WithParamInterface<DropCase> {
protected:
    // Drags `data` over `target` and drops it there, as the window system
    // does; then runs what the drop left for the event loop. True when the
    // drag was accepted.
    static bool dropOn(QWidget* target, const QMimeData& data)
    {
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A refused drag gets no move or drop event, so false here means that nothing was dropped
        // at all.
        if (!enter.isAccepted()) {
            return false;
        }
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // The wait stays inside this function because callers pass a temporary as `data`, which
        // lives only until the call's full expression ends.
        QTest::qWait(0);
        return drop.isAccepted();
    }

    static std::unique_ptr<QMimeData> files(const QStringList& paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths) {
            // An address has to keep its scheme. fromLocalFile would turn it into a file URL, and
            // the web case would then test a local path.
            urls << (path.startsWith(QStringLiteral("https:")) ? QUrl(path) : QUrl::fromLocalFile(path));
        }
        data->setUrls(urls);
        // File managers offer the paths as text as well.
        data->setText(paths.join(QLatin1Char('\n')));
        return data;
    }

    // Returns void because GoogleTest's fatal assertions need that. The closing title check makes
    // sure that slot 1 is loaded before a test goes on.
    void startInGame()
    {
        writeTable("game", {{5, kGaGgak}});
        writeSaveAt(fs::path("game") / "Save.001", 5);
        ASSERT_TRUE(startWith({pathOf("game")}));
        openSlot(1);
        ASSERT_EQ(title(), LoadedTitle(1));
    }
};

TEST_P(SaveDropTest, OpensOneSaveAndRefusesTheRest)
{
    const DropCase& c = GetParam();
    startInGame();
    // The 7 is expected back as "Item 7" once this save is open, which sets it apart from the 5
    // written to the game folder's Save.001.
    writeSaveAt(fs::path("copies") / "Save.003", 7);
    m_dir.writeFile(fs::path("copies") / "notes.txt", Bytes{'h', 'i'});
    // Holds the same two bytes as notes.txt, but under a slot's name, so that opening slot 4 later
    // gives a message to compare with. It must exist before the snapshot, or the last check would
    // see a new file.
    m_dir.writeFile(fs::path("game") / "Save.004", Bytes{'h', 'i'});
    QStringList paths;
    switch (c.dropped) {
    case Dropped::OneSave:
        paths = {pathOf(fs::path("copies") / "Save.003")};
        break;
    case Dropped::TwoFiles:
        paths = {pathOf(fs::path("copies") / "Save.003"), pathOf(fs::path("copies") / "notes.txt")};
        break;
    case Dropped::Folder:
        paths = {pathOf("copies")};
        break;
    case Dropped::NonSave:
        paths = {pathOf(fs::path("copies") / "notes.txt")};
        break;
    case Dropped::WebAddress:
        paths = {QStringLiteral("https://example.org/Save.003")};
        break;
    }
    const QString valueBox = QStringLiteral("txtVal1(0)");
    if (c.edited) {
        typeInto(valueBox, QStringLiteral("4321"));
    }
    // Read after the typing, so in the edited cases this is "4321" and a refused drop has to leave
    // the edit itself in place.
    const QString shownBefore = box(valueBox)->text();
    const QString titleBefore = title();
    const Snapshot before = snapshot();

    // Only a drop that would open a save drops the edits, and asks first.
    const bool asks = c.edited && (c.dropped == Dropped::OneSave || c.dropped == Dropped::NonSave);
    if (asks) {
        // The question comes up while the drop is being handled, so its answer must be waiting
        // already. OneSaveOverEdits and NonSaveOverEdits get here; the edited folder, two-file and
        // web cases must raise no question.
        answerNext(Answer::Discard);
    }
    // The cast gives both branches of the conditional one pointer type.
    QWidget* target = c.onValueBox ? static_cast<QWidget*>(box(valueBox)) : m_editor.get();
    // Payloads that end in a refusal are accepted as drops as well: the user learns the reason
    // from the message, not from a rejected drag.
    EXPECT_TRUE(dropOn(target, *files(paths)));
    EXPECT_EQ(takeQuestions().size(), asks ? 1u : 0u);

    const std::vector<CaughtMessage> messages = takeMessages();
    if (c.opens) {
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(title(), LoadedTitle(3));
        // A dropped save is known by its full native path, whereas one opened from a slot is known
        // by its bare file name, as the "Save.001" below shows.
        EXPECT_EQ(QString::fromStdString(m_editor->currentFile()),
                  QDir::toNativeSeparators(pathOf(fs::path("copies") / "Save.003")));
        EXPECT_EQ(itemName(0), QStringLiteral("Item 7"));
    } else {
        // Fatal, because the next line indexes the first message.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8(c.says))) << messages[0].text.toStdString();
        // The window stays on the last good load; the URL never becomes text.
        EXPECT_EQ(title(), titleBefore);
        EXPECT_EQ(box(valueBox)->text(), shownBefore);
        EXPECT_EQ(m_editor->currentFile(), "Save.001");
    }
    if (c.dropped == Dropped::NonSave) {
        // The same message a slot holding those bytes gets, naming the path.
        if (c.edited) {
            answerNext(Answer::Discard); // the edits are still there
        }
        // The failed drop left slot 1 loaded, with its edits if there were any, so this starts
        // from the same state as the drop did.
        openSlot(4);
        const std::vector<CaughtMessage> slot = takeMessages();
        ASSERT_EQ(slot.size(), 1u);
        ASSERT_EQ(messages.size(), 1u);
        // Apart from the file's name the two texts must match exactly. The copy is needed because
        // replace() changes the string it is called on and `slot` is const.
        EXPECT_EQ(messages[0].text,
                  QString(slot[0].text)
                      .replace(QStringLiteral("Save.004"),
                               QDir::toNativeSeparators(pathOf(fs::path("copies") / "notes.txt"))));
    }
    EXPECT_EQ(snapshot(), before);
}

// The values in a row follow the field order of DropCase. The lambda makes each name part of the
// test's name, so names must be unique and hold only letters and digits. The box cases matter
// because the payload also carries text, which a line edit could take in.
INSTANTIATE_TEST_SUITE_P(
    Drop, SaveDropTest,
    ::testing::Values(DropCase{"OneSaveOnEmptySpace", Dropped::OneSave, false, false, true, ""},
                      DropCase{"OneSaveOnABox", Dropped::OneSave, false, true, true, ""},
                      DropCase{"OneSaveOverEdits", Dropped::OneSave, true, true, true, ""},
                      DropCase{"TwoFiles", Dropped::TwoFiles, false, false, false, "하나만"},
                      DropCase{"TwoFilesOnABoxOverEdits", Dropped::TwoFiles, true, true, false, "하나만"},
                      DropCase{"Folder", Dropped::Folder, false, false, false, "폴더"},
                      DropCase{"FolderOverEdits", Dropped::Folder, true, true, false, "폴더"},
                      DropCase{"NonSave", Dropped::NonSave, false, true, false, "notes.txt"},
                      DropCase{"NonSaveOverEdits", Dropped::NonSave, true, false, false, "notes.txt"},
                      DropCase{"WebAddress", Dropped::WebAddress, true, true, false, "https://example.org/Save.003"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveDropTest, TextDroppedOnABoxStaysText)
{
    startInGame();
    QLineEdit* money = box(QStringLiteral("Text1"));
    // Emptied first so that the dropped text is the whole content and the comparison doesn't
    // depend on where in the box it lands.
    money->clear();
    QMimeData text;
    text.setText(QStringLiteral("1234"));
    EXPECT_TRUE(dropOn(money, text));
    EXPECT_EQ(money->text(), QStringLiteral("1234"));
    // The drop counts as an edit: the title is the one for slot 1 with unsaved changes.
    EXPECT_EQ(title(), LoadedTitle(1, true));
    expectNoMessages();
}

TEST_F(SaveDropTest, NothingHappensWhileAQuestionIsOpen)
{
    startInGame();
    writeSaveAt(fs::path("copies") / "Save.003", 7);
    // Lives on the stack although it has a parent. It is destroyed when the test body ends, before
    // the fixture lets go of the editor, so the parent never deletes it.
    QDialog question(m_editor.get());
    question.setModal(true);
    // show() returns at once, where exec() would block here until the dialog closed.
    question.show();
    // Without an active modal widget the refusals below would prove nothing about an open
    // question.
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);
    // Both the window and a box are tried, since a box could take the payload's text by itself
    // even if the window refused the files.
    for (QWidget* target :
         {static_cast<QWidget*>(m_editor.get()), static_cast<QWidget*>(box(QStringLiteral("Text1")))}) {
        EXPECT_FALSE(dropOn(target, *files({pathOf(fs::path("copies") / "Save.003")})));
    }
    question.close();
    expectNoMessages();
    EXPECT_TRUE(takeQuestions().empty());
    EXPECT_EQ(title(), LoadedTitle(1));
}

} // namespace
} // namespace karben::test
