#pragma once

// Numbers between the model and the text of a box: shown with NumberToText,
// taken back with TextToNumber, and a refusal worded for the user.

#include <QString>
#include <QStringList>

class QLineEdit;

#include <cstdint>
#include <optional>

namespace karben {

[[nodiscard]] QString numberText(std::int64_t value);

// Text the program puts in a box, shown from its start even where it is
// wider than the box.
void setBoxText(QLineEdit* box, const QString& text);

// Empty when TextToNumber refuses the text.
[[nodiscard]] std::optional<std::int32_t> boxNumber(const QString& text);

// `box` names the box the way the user sees it, e.g. 캐릭터 2 "최대 HP".
[[nodiscard]] QString refusedNumberMessage(const QString& box, const QString& text);

// Whether `text` is the number's own decimal spelling once the blanks that
// TextToNumber skips are gone: " 42 " is 42, "+7", "007" and "1,000" are not.
[[nodiscard]] bool spellsNumber(const QString& text, std::int32_t number);

// The boxes of one save, taken in order: the first refused text stops the
// save, and every text that stores another number than it reads as is noted
// for the question before the file is opened.
class BoxReading {
public:
    // The number `text` stores; empty when it is refused, and refusal() then
    // says so, naming the box as refusedNumberMessage does. `boxName()` gives
    // that name; it is asked for only when the box is refused or noted.
    template <class BoxName>
    [[nodiscard]] std::optional<std::int32_t> take(const QString& text, BoxName&& boxName)
    {
        const std::optional<std::int32_t> number = boxNumber(text);
        if (!number) {
            m_refusal = refusedNumberMessage(boxName(), text);
        } else if (!spellsNumber(text, *number)) {
            // A million rows given one text are counted, not listed.
            if (m_misread.size() < kMisreadListed) {
                noteMisread(boxName(), text, *number);
            }
            ++m_misreadCount;
        }
        return number;
    }

    [[nodiscard]] const QString& refusal() const { return m_refusal; }
    // `"소지금": "1,000,000" → 1`, one a box, in the order they were taken:
    // the first kMisreadListed of misreadCount().
    [[nodiscard]] const QStringList& misread() const { return m_misread; }
    [[nodiscard]] qsizetype misreadCount() const { return m_misreadCount; }

    // More than a screenful of boxes helps nobody decide.
    static constexpr qsizetype kMisreadListed = 20;

private:
    void noteMisread(const QString& box, const QString& text, std::int32_t number);

    QString m_refusal;
    QStringList m_misread;
    qsizetype m_misreadCount = 0;
};

// The question that lists the misread boxes (the first 20, then how many more).
[[nodiscard]] QString misreadNumbersQuestion(const BoxReading& reading);

} // namespace karben
