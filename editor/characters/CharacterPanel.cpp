#include "editor/characters/CharacterPanel.h"

#include "editor/form/BoxText.h"
#include "editor/form/DesignLayout.h"
#include "editor/form/FormControls.h"
#include "textconv/AnsiText.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace karben {

using controls::kValuesPerPanel;
// A panel shows exactly the values an edit may change.
static_assert(kValuesPerPanel == kEditableValueCount);

namespace {

// What follows the character in each value box's accessible name: its
// caption, and where it stands when another box has the same caption.
QStringList valueNameTails()
{
    QStringList captions;
    for (const char* caption : design::kValueCaptions) {
        captions << QString::fromUtf8(caption);
    }
    QStringList tails;
    for (int value = 0; value < kValuesPerPanel; ++value) {
        const QString& caption = captions[value];
        QString tail = QStringLiteral(": ") + caption;
        if (captions.count(caption) > 1) {
            tail += QStringLiteral(" (위에서 %1번째)").arg(value + 1);
        }
        tails << tail;
    }
    return tails;
}

} // namespace

int shownCharacters(const SaveGame& game, int panels)
{
    return std::clamp<int>(game.CharacterCount, 0, std::min(panels, static_cast<int>(game.Characters.size())));
}

// Owned by the window, so it outlives its controls.
CharacterPanel::CharacterPanel(int panel, QWidget* client)
    : SavePart(client->window()), m_panel(panel), m_valueNames(valueNameTails())
{
    m_frame = new QGroupBox(QStringLiteral("캐릭터 1"), client);
    m_frame->setObjectName(form::elementName(QStringLiteral("Frame1"), panel));
    m_frame->setFocusPolicy(Qt::NoFocus);
    form::setTwipsRect(m_frame, design::characterFrame(panel));
    m_frame->hide();

    for (int value = 0; value < kValuesPerPanel; ++value) {
        QLineEdit* box = form::makeTextBox(m_frame, {}, design::valueBox(panel, value));
        box->setObjectName(form::elementName(QStringLiteral("txtVal1"), controls::txtVal1(panel, value)));
        QLabel* caption = form::makeLabel(m_frame, design::kValueCaptions[static_cast<std::size_t>(value)],
                                          design::valueCaption(panel, value), Qt::AlignRight);
        caption->setObjectName(form::elementName(QStringLiteral("Label1"), controls::label1(panel, value)));
        caption->setBuddy(box);
        m_boxes[static_cast<std::size_t>(value)] = box;
        m_captions[static_cast<std::size_t>(value)] = caption;
        // Every change of a text, not only typing: a screen reader setting
        // it, undo and the context menu's paste change it without a key.
        connect(box, &QLineEdit::textChanged, this, &CharacterPanel::edited);
    }
    nameValueBoxes({});
    m_shownTexts = boxTexts();
}

void CharacterPanel::hideCharacter()
{
    m_frame->hide();
}

void CharacterPanel::showCharacter(const CharacterRecord& character)
{
    m_frame->show();
    const QString name = QString::fromStdString(AnsiFieldToText(character.Name));
    m_frame->setTitle(name);
    nameValueBoxes(name);
    for (int value = 0; value < kValuesPerPanel; ++value) {
        QLineEdit* const box = m_boxes[static_cast<std::size_t>(value)];
        // A value shown is not an edit: the window takes what a load shows
        // once it has shown all of it.
        const QSignalBlocker quiet(box);
        setBoxText(box, numberText(character.Stats.Values[static_cast<std::size_t>(value)]));
    }
}

void CharacterPanel::showSave(const SaveGame& game)
{
    hideCharacter();
    if (m_panel < shownCharacters(game, controls::kPanelCount)) {
        showCharacter(game.Characters[static_cast<std::size_t>(m_panel)]);
    }
}

bool CharacterPanel::collectEdits(const SaveGame& game, BoxReading& reading, std::vector<FieldEdit>& edits) const
{
    return m_panel >= shownCharacters(game, controls::kPanelCount) || collect(reading, edits);
}

void CharacterPanel::nameValueBoxes(const QString& characterName)
{
    QString character = QStringLiteral("캐릭터 %1").arg(m_panel + 1);
    if (!characterName.isEmpty()) {
        character += QLatin1Char(' ') + characterName;
    }
    for (int value = 0; value < kValuesPerPanel; ++value) {
        m_boxes[static_cast<std::size_t>(value)]->setAccessibleName(character + m_valueNames[value]);
    }
}

bool CharacterPanel::collect(BoxReading& reading, std::vector<FieldEdit>& edits) const
{
    for (int value = 0; value < kValuesPerPanel; ++value) {
        const auto at = static_cast<std::size_t>(value);
        // Two captions appear twice in a panel, so the place is named too.
        const std::optional<std::int32_t> number = reading.take(m_boxes[at]->text(), [&] {
            return QStringLiteral("캐릭터 %1 \"%2\"(위에서 %3번째)")
                .arg(m_panel + 1)
                .arg(m_captions[at]->text())
                .arg(value + 1);
        });
        if (!number) {
            return false;
        }
        edits.push_back({CharacterValuePointer(static_cast<std::size_t>(m_panel), at), *number});
    }
    return true;
}

QStringList CharacterPanel::boxTexts() const
{
    QStringList texts;
    for (const QLineEdit* box : m_boxes) {
        texts << box->text();
    }
    return texts;
}

void CharacterPanel::rememberShown()
{
    m_shownTexts = boxTexts();
}

bool CharacterPanel::hasEdits() const
{
    return boxTexts() != m_shownTexts;
}

std::vector<QWidget*> CharacterPanel::tabStops() const
{
    return {m_boxes.begin(), m_boxes.end()};
}

} // namespace karben
