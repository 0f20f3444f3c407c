#include "editor/BoxText.h"

#include "textconv/NumberText.h"

#include <QLineEdit>

namespace karben {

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
    return QStringLiteral("저장하지 않았습니다: %1 칸의 \"%2\"은(는) -2147483648부터 2147483647까지의 정수로 "
                          "바꿀 수 없습니다. 값을 고친 뒤 다시 저장하세요. 파일은 바뀌지 않았습니다.")
        .arg(box, text);
}

} // namespace karben
