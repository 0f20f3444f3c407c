#pragma once

// Every message box and every question the window shows goes through here,
// so that tests can catch them instead of blocking on a modal box.

#include <QString>

#include <functional>
#include <initializer_list>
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
enum class Answer { Yes, No, Save, Discard, Reread, Cancel };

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

// "예", "아니요", "저장", "저장 안 함", "다시 읽기", "취소".
[[nodiscard]] QString answerText(Answer answer);

} // namespace karben
