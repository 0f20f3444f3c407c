#include "editor/BoxText.h"

#include "editor/MessageText.h"
#include "editor/Particles.h"
#include "textconv/NumberText.h"

#include <QLineEdit>

#include <string>

namespace karben {

namespace {} // namespace

QString numberText(std::int64_t value)
{
    return QString::fromStdString(NumberToText(value));
}

void setBoxText(QLineEdit* box, const QString& text)
{
    box->setText(text);
    // setText leaves the caret at the end, which scrolls a long text to its tail.
    box->setCursorPosition(0);
}

std::optional<std::int32_t> boxNumber(const QString& text)
{
    return TextToNumber(text.toStdString());
}

QString refusedNumberMessage(const QString& box, const QString& text)
{
    return QStringLiteral("저장하지 않았습니다: %1 칸의 %2 -2147483648부터 2147483647까지의 정수로 "
                          "바꿀 수 없습니다. 값을 고친 뒤 다시 저장하세요. 파일은 바뀌지 않았습니다.")
        .arg(box, withParticle(QStringLiteral("\"%1\"").arg(shownText(text)), Particle::TopicEunNeun));
}

bool spellsNumber(const QString& text, std::int32_t number)
{
    // Compared in place, every box at every save: no copy of the text.
    const std::string spelt = NumberToText(number);
    std::size_t next = 0;
    for (const QChar c : text) {
        // The blanks TextToNumber skips: space, tab and line feed, nothing else.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            continue;
        }
        if (next == spelt.size() || c != QLatin1Char(spelt[next])) {
            return false;
        }
        ++next;
    }
    return next == spelt.size();
}

void BoxReading::noteMisread(const QString& box, const QString& text, std::int32_t number)
{
    m_misread << QStringLiteral("%1: \"%2\" → %3").arg(box, shownText(text), numberText(number));
}

QString misreadNumbersQuestion(const BoxReading& reading)
{
    QStringList lines{QStringLiteral("다음 칸은 적힌 글자와 다른 값으로 저장됩니다:")};
    lines << reading.misread();
    if (reading.misreadCount() > reading.misread().size()) {
        lines << QStringLiteral("외 %1칸").arg(reading.misreadCount() - reading.misread().size());
    }
    lines << QString() << QStringLiteral("이대로 저장할까요?");
    return lines.join(QLatin1Char('\n'));
}

} // namespace karben
