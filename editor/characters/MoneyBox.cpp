/*
 * Builds the money caption and its box hidden, then moves the amount between the save's header and
 * the box, and from the box into an edit addressed by MoneyPointer. Whether there are edits is
 * judged by the box's text against a copy in m_shownText, so rememberShown has to run after
 * showMoney for a fresh load to count as unedited.
 */
#include "editor/characters/MoneyBox.h"

#include "editor/form/BoxText.h"
#include "editor/form/ControlIndex.h"
#include "editor/form/DesignLayout.h"
#include "editor/form/FormControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace karben {

// Owned by the window, so it outlives its controls.
MoneyBox::MoneyBox(QWidget* client) : SavePart(client->window())
{
    const QFont large = form::gulimFont(design::kLargePoints, false);

    m_caption = form::makeLabel(client, "소지금", design::kMoneyCaption, Qt::AlignRight);
    m_caption->setFont(large);
    // Comes after setFont, since a label's natural size depends on its font.
    form::autoSizeLabel(m_caption);
    m_caption->hide();
    m_caption->setObjectName(form::elementName(QStringLiteral("Label1"), controls::kMoneyLabel));

    m_box = form::makeTextBox(client, {}, design::kMoneyBox);
    m_box->setObjectName(QStringLiteral("Text1"));
    m_box->setAccessibleName(m_caption->text());
    m_caption->setBuddy(m_box);
    m_box->setFont(large);
    m_box->hide();
    // textChanged fires for text set by the program as well as for typing, which is why showMoney
    // blocks the box's signals.
    connect(m_box, &QLineEdit::textChanged, this, &MoneyBox::edited);
}

void MoneyBox::showMoney(const SaveGame& game)
{
    // Not an edit: the window takes what a load shows once it has shown all of it.
    const QSignalBlocker quiet(m_box);
    setBoxText(m_box, numberText(game.Header.Money));
}

void MoneyBox::reveal()
{
    m_caption->show();
    m_box->show();
}

void MoneyBox::takeFocus()
{
    m_box->setFocus(Qt::OtherFocusReason);
}

bool MoneyBox::collect(BoxReading& reading, std::vector<FieldEdit>& edits) const
{
    const std::optional<std::int32_t> money =
        reading.take(m_box->text(), [&] { return QStringLiteral("\"%1\"").arg(m_caption->text()); });
    // A refused text leaves `edits` as it was.
    if (!money) {
        return false;
    }
    edits.push_back({MoneyPointer(), *money});
    return true;
}

void MoneyBox::rememberShown()
{
    m_shownText = m_box->text();
}

bool MoneyBox::hasEdits() const
{
    // Compares texts, not numbers: 1500 retyped as 01500 counts as an edit, and typing the old
    // text back ends it.
    return m_box->text() != m_shownText;
}

QWidget* MoneyBox::tabStop() const
{
    return m_box;
}

} // namespace karben
