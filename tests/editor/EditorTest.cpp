/*
 * Drives a real editor window through its named widgets and catches everything that would
 * otherwise stop a test at a modal window. The constructor puts sinks in place of messages,
 * questions and path dialogs; each sink records what it was given, and the last two reply from
 * queues. A test therefore queues its answers before the action that needs them and takes the
 * records afterwards. Save files go by slot number into a temporary game folder. The destructor
 * puts the old sinks back and fails the test for replies or actions left in a queue.
 */
#include "EditorTest.h"

#include "editor/CommandLine.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include <algorithm>

namespace karben::test {

// Pads the number to three digits: slot 1 is "Save.001".
QString SlotName(int slot)
{
    return QStringLiteral("Save.%1").arg(slot, 3, 10, QLatin1Char('0'));
}

QString LoadedTitle(int slot, bool edited)
{
    return QStringLiteral("카르벤 에디터 by 하랑소 [%1]%2")
        .arg(SlotName(slot), edited ? QStringLiteral("*") : QString());
}

EditorTest::EditorTest()
{
    // Nothing a test remembers reaches the user's settings, or the next test.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
    // The sinks capture this, so they must not outlive the fixture; the earlier ones are kept for
    // the destructor to put back. A dialog nobody queued an answer for fails the test but still
    // returns, so the run goes on.
    m_previousDialogSink = setPathDialogSink([this](QWidget*, PathDialog dialog, const QString& startFolder) {
        m_dialogs.push_back({dialog, startFolder});
        if (m_dialogAnswers.empty()) {
            ADD_FAILURE() << "unexpected dialog";
            return QString();
        }
        QString answer = m_dialogAnswers.front();
        m_dialogAnswers.pop_front();
        return answer;
    });
    m_previousSink = setMessageSink([this](QWidget*, const QString& text, const QString& title) {
        m_messages.push_back({text, title});
        if (!m_whileMessages.empty()) {
            // The action is taken off the queue before it runs. If it brings up another message,
            // that one meets the next action instead of the same one again.
            const std::function<void()> action = std::move(m_whileMessages.front());
            m_whileMessages.pop_front();
            action();
        }
    });
    m_previousQuestionSink = setQuestionSink([this](QWidget*, const Question& question) {
        m_questions.push_back(question);
        if (m_answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << question.text.toStdString();
            return question.defaultAnswer;
        }
        // Removed before whileOpen runs, for the same reason: a question asked in the meantime
        // takes the next answer.
        const QueuedAnswer queued = std::move(m_answers.front());
        m_answers.pop_front();
        if (queued.whileOpen) {
            queued.whileOpen();
        }
        return queued.answer;
    });
}

EditorTest::~EditorTest()
{
    // The editor goes first, while the sinks still stand, so whatever it asks or tells on its way
    // out is caught here.
    m_editor.reset();
    (void)setMessageSink(std::move(m_previousSink));
    (void)setQuestionSink(std::move(m_previousQuestionSink));
    (void)setPathDialogSink(std::move(m_previousDialogSink));
    EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " queued answers were never asked for";
    EXPECT_TRUE(m_dialogAnswers.empty()) << m_dialogAnswers.size() << " queued dialog answers were never asked for";
    EXPECT_TRUE(m_whileMessages.empty()) << m_whileMessages.size() << " actions waited for a message that never came";
}

// Goes the way of a program start: parse, change to the game folder, build the window, start it.
// False means that the command line asked for no run, that the folder could not be entered, or
// that start itself returned false. In the first two cases m_editor is left as it was.
bool EditorTest::startWith(const QStringList& arguments)
{
    const CommandLine commandLine =
        ParseCommandLine(QStringList{QStringLiteral("karben_editor")} + arguments, QStringLiteral("1.0"));
    if (!commandLine.run) {
        return false;
    }
    if (!commandLine.gameFolder.isEmpty() && !QDir::setCurrent(commandLine.gameFolder)) {
        return false;
    }
    m_editor = std::make_unique<KarbenEditor>();
    return m_editor->start(commandLine);
}

// Hands over the records and empties the list, so a second call reports only what came after the
// first. takeMessages and takeQuestions work alike.
std::vector<EditorTest::AskedDialog> EditorTest::takeDialogs()
{
    return std::exchange(m_dialogs, {});
}

QString EditorTest::settingsFile() const
{
    return m_config.filePath(QStringLiteral("karben-editor/karben-editor.ini"));
}

// Writes an item table that names only item 5, unless the test wants none or its own. The window
// is shown only if runLoad succeeds, but the editor is returned either way.
KarbenEditor& EditorTest::startEditor(bool writeItemTable)
{
    if (writeItemTable) {
        m_dir.writeFile("data/item.itm", BuildItemTable({{5, kGaGgak}}));
    }
    m_editor = std::make_unique<KarbenEditor>();
    if (m_editor->runLoad()) {
        m_editor->show();
    }
    return *m_editor;
}

// Opens a save with these items, one character and money 8 in slot 1, and expects no message. The
// returned bytes and offsets let a test work out the file it expects after an edit.
BuiltSave EditorTest::openItems(std::vector<ItemContents> items)
{
    BuiltSave built = BuildSaveFile(MakeContents(std::move(items), {Character("A", 1)}, 8));
    writeSave(1, built.bytes);
    startEditor();
    openSlot(1);
    EXPECT_TRUE(takeMessages().empty());
    return built;
}

void EditorTest::writeSave(int slot, const Bytes& bytes) const
{
    m_dir.writeFile(SlotName(slot).toStdString(), bytes);
}

Bytes EditorTest::readSave(int slot) const
{
    return m_dir.readFile(SlotName(slot).toStdString());
}

bool EditorTest::saveExists(int slot) const
{
    return m_dir.exists(SlotName(slot).toStdString());
}

bool EditorTest::hasControl(const QString& name) const
{
    return m_editor->findChild<QWidget*>(name) != nullptr;
}

// Reads the row from the name of an item control: "txtItemAmount(3)" gives 3, while "txtVal1(3)"
// gives nothing because it belongs to no item row.
std::optional<int> EditorTest::itemRowOf(const QString& name)
{
    static const QRegularExpression rowControl(
        QStringLiteral("^(cboItem|txtItemName|lblItem|txtItemAmount)\\((\\d+)\\)$"));
    const QRegularExpressionMatch match = rowControl.match(name);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(2).toInt();
}

void EditorTest::scrollToItemRow(int row) const
{
    auto* scroll = m_editor->findChild<QScrollBar*>(QStringLiteral("VScroll1"));
    // Rows step by 345 twips, and so does the scroll value.
    scroll->setValue(static_cast<int>(std::min<long long>(345LL * row, scroll->maximum())));
}

void EditorTest::openSlot(int slot)
{
    // Slots count from 1 and menu entries from 0, so slot 1 is mnuOpenFile(0).
    control<QAction>(QStringLiteral("mnuOpenFile(%1)").arg(slot - 1))->trigger();
}

void EditorTest::clickReread()
{
    QTest::mouseClick(control<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
}

void EditorTest::clickSave()
{
    QTest::mouseClick(control<QPushButton>(QStringLiteral("Command2")), Qt::LeftButton);
}

void EditorTest::typeInto(const QString& boxName, const QString& text)
{
    QLineEdit* target = box(boxName);
    // With everything selected, the input replaces the old text instead of adding to it. An empty
    // text has no keys to send, so Delete clears the selection.
    target->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(target, Qt::Key_Delete);
    } else if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x7F; })) {
        // Keys exist for ASCII only; the rest comes as an input method
        // commits it (Hangul, full-width digits).
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(target, &commit);
    } else {
        QTest::keyClicks(target, text);
    }
}

// The id serves as the position in the list, so it must be below the number of entries. The
// entries passed on the way are picked too: id 135 means 135 steps, and the row's handlers may run
// at each.
void EditorTest::pickItem(int row, int id)
{
    auto* list = control<QComboBox>(QStringLiteral("cboItem(%1)").arg(row));
    // Home, then Down id times: each step is a pick, as with the arrow keys.
    QTest::keyClick(list, Qt::Key_Home);
    for (int step = 0; step < id; ++step) {
        QTest::keyClick(list, Qt::Key_Down);
    }
}

std::vector<CaughtMessage> EditorTest::takeMessages()
{
    return std::exchange(m_messages, {});
}

std::vector<Question> EditorTest::takeQuestions()
{
    return std::exchange(m_questions, {});
}

} // namespace karben::test
