/*
 * Each function builds a Question from a text, the answers offered and one answer named on its
 * own, then hands it to ask. The yes-or-no functions compare the result with their single
 * approving answer, so whatever else comes back counts as a refusal. That separately named answer
 * is Save for unsaved edits and the declining one, Cancel or No, everywhere else.
 */
#include "editor/commands/Questions.h"

#include "editor/form/BoxText.h"
#include "editor/messages/MessageText.h"
#include "editor/messages/Particles.h"

namespace karben {

Answer askSaveUnsavedEdits(QWidget* parent, const std::string& file)
{
    const Question question{
        QStringLiteral("%1에 저장하지 않은 변경 내용이 있습니다. 저장할까요?").arg(shownFileName(file)),
        {Answer::Save, Answer::Discard, Answer::Cancel},
        Answer::Save};
    // Returned as it is, because the caller has to tell saving, discarding and cancelling apart.
    return ask(parent, question);
}

bool askRereadOverEdits(QWidget* parent)
{
    const Question question{
        QStringLiteral("변경 내용을 버리고 다시 읽을까요?"), {Answer::Reread, Answer::Cancel}, Answer::Cancel};
    return ask(parent, question) == Answer::Reread;
}

bool askMisreadNumbers(QWidget* parent, const BoxReading& reading)
{
    const Question misread{misreadNumbersQuestion(reading), {Answer::Yes, Answer::No}, Answer::No};
    return ask(parent, misread) == Answer::Yes;
}

bool askOverwriteChanged(QWidget* parent, const std::string& file)
{
    // The Korean object particle changes with the last sound of the word before it, so it is
    // joined to the file name and the pattern has none of its own after %1.
    const Question overwrite{QStringLiteral("다른 프로그램이 %1 바꿨습니다. 덮어쓸까요?")
                                 .arg(withParticle(shownFileName(file), Particle::ObjectEulReul)),
                             {Answer::Yes, Answer::No},
                             Answer::No};
    return ask(parent, overwrite) == Answer::Yes;
}

bool askWriteWithoutVersion(QWidget* parent, const QString& failure)
{
    // `failure` is joined with + and not used as a pattern, so a percent sign in it stays plain
    // text.
    const Question question{failure + QStringLiteral("\n\n이전 버전을 남기지 않고 쓸까요?"),
                            {Answer::SaveWithoutVersion, Answer::Cancel},
                            Answer::Cancel};
    return ask(parent, question) == Answer::SaveWithoutVersion;
}

bool askRestoreVersion(QWidget* parent, const std::string& file, const QString& when)
{
    // Both values go into one arg call, which fills the places in a single pass; with chained
    // calls a file name containing %2 would swallow the time.
    const Question question{QStringLiteral("%1 %2의 내용으로 되돌릴까요? 지금 내용은 이전 버전으로 남습니다.")
                                .arg(withParticle(shownFileName(file), Particle::ObjectEulReul), when),
                            {Answer::Restore, Answer::Cancel},
                            Answer::Cancel};
    return ask(parent, question) == Answer::Restore;
}

} // namespace karben
