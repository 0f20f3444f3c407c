#include "editor/commands/WindowQuestions.h"

#include "editor/commands/Questions.h"
#include "editor/form/BoxText.h"
#include "editor/messages/MessageText.h"
#include "editor/messages/Messages.h"
#include "editor/messages/Particles.h"
#include "fileio/FileExists.h"

#include <utility>

namespace karben {

namespace {

QString fromCore(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

WindowQuestions::WindowQuestions(QWidget* window, Edits edits, const BoxReading* reading)
    : m_window(window), m_edits(std::move(edits)), m_reading(reading)
{}

WindowQuestions WindowQuestions::during(const BoxReading& reading) const
{
    return WindowQuestions(m_window, m_edits, &reading);
}

void WindowQuestions::tell(const std::string& message)
{
    showMessage(m_window, fromCore(message));
}

void WindowQuestions::tellMissing(const std::string& file)
{
    // A folder or a broken link of that name is not missing: say what it is.
    if (const Status why = WhyNotAFile(file); !why) {
        showMessage(m_window, fromCore(why.message), QString::fromUtf8(kProgramTitle));
        return;
    }
    showMessage(
        m_window,
        QStringLiteral("%1 없습니다")
            .arg(withParticle(QStringLiteral("세이브 파일(%1)").arg(shownFileName(file)), Particle::SubjectIga)),
        QString::fromUtf8(kProgramTitle));
}

bool WindowQuestions::mayDropEdits()
{
    return m_edits.mayDrop();
}

bool WindowQuestions::mayRereadOverEdits()
{
    return !m_edits.unsaved() || askRereadOverEdits(m_window);
}

bool WindowQuestions::mayTakeMisreadValues()
{
    // Texts such as "1,000,000" (1) or "abc" (0) are taken by the old rule;
    // the player says whether that is meant before anything is written.
    return m_reading == nullptr || m_reading->misreadCount() == 0 || askMisreadNumbers(m_window, *m_reading);
}

bool WindowQuestions::mayOverwriteChanged(const std::string& file)
{
    // No: the boxes keep the edits, so the player can "다시 읽기" or save anyway.
    return askOverwriteChanged(m_window, file);
}

bool WindowQuestions::mayWriteWithoutVersion(const std::string& why)
{
    return askWriteWithoutVersion(m_window, fromCore(why));
}

void WindowQuestions::tellOvertaken(const std::string& file)
{
    showMessage(m_window,
                QStringLiteral("저장하지 않았습니다: 질문이 열려 있는 동안 세이브 파일을 다시 불러오거나 "
                               "저장했습니다. %1 파일은 바뀌지 않았습니다.")
                    .arg(shownFileName(file)));
}

} // namespace karben
