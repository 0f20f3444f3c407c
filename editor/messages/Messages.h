#pragma once

// Every message box and every question the window shows goes through here,
// so that tests can catch them instead of blocking on a modal box.

#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QWidget;

namespace karben {

inline constexpr char kProgramTitle[] = "카르벤 에디터";

// A message with OK only and no icon. An empty title means the program's.
void showMessage(QWidget* parent, const QString& text, const QString& title = {});

using MessageSink = std::function<void(QWidget* parent, const QString& text, const QString& title)>;
// Replaces the modal box (tests); an empty sink restores it. Returns the old one.
MessageSink setMessageSink(MessageSink sink);

// The answers a question can offer, each with its Korean button text.
enum class Answer { Yes, No, Save, Discard, Reread, Cancel, SaveWithoutVersion, Restore };

struct Question {
    QString text;
    std::vector<Answer> choices;       // in button order
    Answer defaultAnswer = Answer::No; // Enter picks it; Escape and closing the box pick the last choice
};

// Asks and waits for the answer; the title is the program's.
[[nodiscard]] Answer ask(QWidget* parent, const Question& question);

using QuestionSink = std::function<Answer(QWidget* parent, const Question& question)>;
// Replaces the modal question (tests); an empty sink restores it. Returns the old one.
QuestionSink setQuestionSink(QuestionSink sink);

// A question answered with a line of text, "확인" or "취소".
struct TextQuestion {
    QString text;
    QString initial; // what the box starts with, selected
};

// Asks and waits; nothing for "취소", Escape or closing the box.
[[nodiscard]] std::optional<QString> askText(QWidget* parent, const TextQuestion& question);

using TextQuestionSink = std::function<std::optional<QString>(QWidget* parent, const TextQuestion& question)>;
// Replaces the modal text question (tests); an empty sink restores it. Returns the old one.
TextQuestionSink setTextQuestionSink(TextQuestionSink sink);

// "예", "아니요", "저장", "저장 안 함", "다시 읽기", "취소", "버전 없이 저장", "되돌리기".
[[nodiscard]] QString answerText(Answer answer);

// True while a message box or a question is open (also a test's sink).
// A modal box blocks keys and the mouse for the window beneath, but not an
// accessibility client, QAction::trigger or a request from outside: such a
// command would run nested inside the box and change what the box is about.
// Every command that loads, re-reads, saves or changes the slot therefore
// starts with mayRunCommand() (the menu entries, the two buttons and their
// shortcuts, closing the window); a new command does the same:
//
//     if (!mayRunCommand()) {
//         return;
//     }
[[nodiscard]] bool QuestionIsOpen();

// Counts a box or dialog as open from before it is shown until it is
// answered; every modal box of the window's own holds one.
class OpenBox {
public:
    OpenBox();
    ~OpenBox();
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;
};

// False, with a beep, while a message box or a question is open.
[[nodiscard]] bool mayRunCommand();

} // namespace karben
