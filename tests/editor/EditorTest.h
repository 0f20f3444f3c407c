#pragma once

// One fresh game folder and one fresh window per test, with every message
// box caught instead of shown.

#include "SaveBuilders.h"
#include "editor/FormLayer.h"
#include "editor/KarbenEditor.h"
#include "editor/Messages.h"
#include "editor/PathDialogs.h"
#include "support/QStringPrint.h"
#include "support/TempGameDir.h"

#include <QLineEdit>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace karben::test {

struct CaughtMessage {
    QString text;
    QString title;
};

class EditorTest : public ::testing::Test {
protected:
    EditorTest();
    ~EditorTest() override;

    // Writes the item table (unless told not to) and runs the Load event;
    // the window is shown when Load lets it.
    KarbenEditor& startEditor(bool writeItemTable = true);
    // As the program starts with these arguments (after its name): the
    // command line read, its game folder entered, the window started.
    // False when the command line is refused or the start ends the program.
    bool startWith(const QStringList& arguments);

    void writeSave(int slot, const Bytes& bytes) const;
    [[nodiscard]] Bytes readSave(int slot) const;
    [[nodiscard]] bool saveExists(int slot) const;

    // The control of that object name, e.g. "txtVal1(13)"; throws when missing.
    // Rows out of view have no controls: the control of item row k, e.g.
    // "txtItemAmount(11)", is looked for again with that row scrolled into
    // view, as the user would look for it.
    template <class Control>
    [[nodiscard]] Control* control(const QString& name) const
    {
        auto* found = m_editor->findChild<Control*>(name);
        if (found == nullptr) {
            if (const std::optional<int> row = itemRowOf(name)) {
                scrollToItemRow(*row);
                found = m_editor->findChild<Control*>(name);
            }
        }
        if (found == nullptr) {
            throw std::runtime_error("no control " + name.toStdString());
        }
        return found;
    }
    // The row of an item row's control name, e.g. 11 for "txtItemAmount(11)".
    [[nodiscard]] static std::optional<int> itemRowOf(const QString& name);
    // Scrolls item row `row` to the top of the viewport, or as far as the
    // scroll range goes.
    void scrollToItemRow(int row) const;
    [[nodiscard]] bool hasControl(const QString& name) const;
    [[nodiscard]] QLineEdit* box(const QString& name) const { return control<QLineEdit>(name); }

    // Save.001 with these items, one character and some money, opened in a
    // started window without a message.
    BuiltSave openItems(std::vector<ItemContents> items);

    // As the user does it: the menu entry, the buttons, typing over a box.
    void openSlot(int slot);
    void clickReread();
    void clickSave();
    void typeInto(const QString& boxName, const QString& text);
    // Picks list entry `id` in row `row` with the keyboard.
    void pickItem(int row, int id);

    [[nodiscard]] QString title() const { return m_editor->windowTitle(); }
    // Takes the messages caught so far.
    [[nodiscard]] std::vector<CaughtMessage> takeMessages();

    // The answer to the next question the window asks. A question with no
    // answer queued fails the test and gets the question's default answer.
    // `whileOpen` runs while that question is open, before it is answered.
    void answerNext(Answer answer, std::function<void()> whileOpen = {})
    {
        m_answers.push_back({answer, std::move(whileOpen)});
    }
    // Runs `action` while the next message is open, before it is closed.
    void whileNextMessage(std::function<void()> action) { m_whileMessages.push_back(std::move(action)); }
    // Takes the questions asked so far.
    [[nodiscard]] std::vector<Question> takeQuestions();

    // The path the next file or folder dialog gives; an empty one is Cancel.
    // A dialog with no answer queued fails the test and is cancelled.
    void answerNextDialog(const QString& path) { m_dialogAnswers.push_back(path); }
    struct AskedDialog {
        PathDialog dialog;
        QString startFolder;
    };
    [[nodiscard]] std::vector<AskedDialog> takeDialogs();

    // The settings file the program uses (a fresh config folder per test).
    [[nodiscard]] QString settingsFile() const;

    std::vector<CaughtMessage> m_messages;
    std::vector<Question> m_questions;
    struct QueuedAnswer {
        Answer answer;
        std::function<void()> whileOpen;
    };
    std::deque<QueuedAnswer> m_answers;
    std::deque<std::function<void()>> m_whileMessages;
    std::vector<AskedDialog> m_dialogs;
    std::deque<QString> m_dialogAnswers;
    QTemporaryDir m_config;
    TempGameDir m_dir;
    std::unique_ptr<KarbenEditor> m_editor;

private:
    MessageSink m_previousSink;
    QuestionSink m_previousQuestionSink;
    PathDialogSink m_previousDialogSink;
};

[[nodiscard]] QString SlotName(int slot);
// The title with a slot loaded, ending in "*" while there are unsaved edits.
[[nodiscard]] QString LoadedTitle(int slot, bool edited = false);

} // namespace karben::test
