/*
 * Shows messages and asks questions in modal boxes, or hands them to a sink when one is set, which
 * then stands in for the box and gives the answer. Whichever way a call goes, it first counts
 * itself as an open box, and mayRunCommand() refuses commands while that count is above zero. The
 * sinks and the count are shared by the whole program and live in function-local statics.
 */
#include "editor/messages/Messages.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <map>
#include <utility>

namespace karben {

namespace {

// Returned by reference so that setMessageSink() can swap it in place. It starts empty, and an
// empty sink means a real box.
MessageSink& currentMessageSink()
{
    static MessageSink sink;
    return sink;
}

QuestionSink& currentQuestionSink()
{
    static QuestionSink sink;
    return sink;
}

TextQuestionSink& currentTextQuestionSink()
{
    static TextQuestionSink sink;
    return sink;
}

// A count rather than a flag, because boxes nest: a message shown over a question makes it 2, and
// closing the message leaves 1, so the question still counts as open.
int& openBoxes()
{
    static int count = 0;
    return count;
}

QString programTitle()
{
    return QString::fromUtf8(kProgramTitle);
}

// A box is centred over its parent, but over a window that was never shown
// (the start-up messages) that means the screen's top-left corner; without a
// parent it is centred on the screen.
QWidget* shownParent(QWidget* parent)
{
    return parent != nullptr && parent->isVisible() ? parent : nullptr;
}

// Standard roles so the platform orders the buttons and Escape works; the
// texts are ours so they read the same whatever translation Qt has.
QMessageBox::StandardButton standardButton(Answer answer)
{
    // Each answer needs a button of its own, since ask() looks up the escape button by this value.
    switch (answer) {
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Save:
        return QMessageBox::Save;
    case Answer::Discard:
        return QMessageBox::Discard;
    case Answer::Reread:
        return QMessageBox::Retry;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::SaveWithoutVersion:
        return QMessageBox::Ignore;
    case Answer::Restore:
        return QMessageBox::Apply;
    }
    return QMessageBox::NoButton;
}

} // namespace

// Tied to a scope, so the count drops again on every way out, early returns included.
OpenBox::OpenBox()
{
    ++openBoxes();
}

OpenBox::~OpenBox()
{
    --openBoxes();
}

void showMessage(QWidget* parent, const QString& text, const QString& title)
{
    const QString shownTitle = title.isEmpty() ? programTitle() : title;
    // Stands before the sink is tried, so a message that goes to a sink counts as open too.
    const OpenBox open;
    if (const MessageSink& sink = currentMessageSink()) {
        sink(parent, text, shownTitle);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, shownTitle, text, QMessageBox::Ok, shownParent(parent));
    // A quoted "<b>" stays as typed.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Hands back the sink it replaces, so a caller can put that one back later; setting an empty sink
// brings the boxes back.
MessageSink setMessageSink(MessageSink sink)
{
    return std::exchange(currentMessageSink(), std::move(sink));
}

QString answerText(Answer answer)
{
    switch (answer) {
    case Answer::Yes:
        return QStringLiteral("예");
    case Answer::No:
        return QStringLiteral("아니요");
    case Answer::Save:
        return QStringLiteral("저장");
    case Answer::Discard:
        return QStringLiteral("저장 안 함");
    case Answer::Reread:
        return QStringLiteral("다시 읽기");
    case Answer::Cancel:
        return QStringLiteral("취소");
    case Answer::SaveWithoutVersion:
        return QStringLiteral("버전 없이 저장");
    case Answer::Restore:
        return QStringLiteral("되돌리기");
    }
    return {};
}

// The order of the choices matters: the last one is also the answer when the box is dismissed
// without a choice. With Save, Discard, Cancel, pressing Escape gives Cancel.
Answer ask(QWidget* parent, const Question& question)
{
    const OpenBox open;
    if (const QuestionSink& sink = currentQuestionSink()) {
        return sink(parent, question);
    }
    QMessageBox box(QMessageBox::Question, programTitle(), question.text, QMessageBox::NoButton, shownParent(parent));
    box.setTextFormat(Qt::PlainText);
    std::map<QAbstractButton*, Answer> answers;
    for (const Answer choice : question.choices) {
        QPushButton* button = box.addButton(standardButton(choice));
        button->setText(answerText(choice));
        // Keyed by the button itself, so the click leads back to the answer without going through
        // the standard button.
        answers[button] = choice;
        if (choice == question.defaultAnswer) {
            box.setDefaultButton(button);
        }
    }
    if (!question.choices.empty()) {
        // Has to follow the loop, as the box only knows the button once it has been added.
        box.setEscapeButton(box.button(standardButton(question.choices.back())));
    }
    box.exec();
    const auto picked = answers.find(box.clickedButton());
    if (picked == answers.end()) {
        // Reached when the clicked button is not one added above. With no choices Qt puts in an OK
        // button of its own, and the answer is then No.
        return question.choices.empty() ? Answer::No : question.choices.back();
    }
    return picked->second;
}

bool QuestionIsOpen()
{
    return openBoxes() > 0;
}

// Beeps when it refuses, so call it only when a command is really about to run; QuestionIsOpen()
// tells the same silently.
bool mayRunCommand()
{
    if (!QuestionIsOpen()) {
        return true;
    }
    QApplication::beep();
    return false;
}

QuestionSink setQuestionSink(QuestionSink sink)
{
    return std::exchange(currentQuestionSink(), std::move(sink));
}

std::optional<QString> askText(QWidget* parent, const TextQuestion& question)
{
    const OpenBox open;
    if (const TextQuestionSink& sink = currentTextQuestionSink()) {
        return sink(parent, question);
    }
    QInputDialog box(shownParent(parent));
    box.setWindowTitle(programTitle());
    box.setInputMode(QInputDialog::TextInput);
    box.setLabelText(question.text);
    box.setTextValue(question.initial);
    box.setOkButtonText(QStringLiteral("확인"));
    box.setCancelButtonText(answerText(Answer::Cancel));
    // Cancelling gives nullopt, while accepting an empty field gives an empty string; callers can
    // tell the two apart.
    if (box.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return box.textValue();
}

TextQuestionSink setTextQuestionSink(TextQuestionSink sink)
{
    return std::exchange(currentTextQuestionSink(), std::move(sink));
}

} // namespace karben
