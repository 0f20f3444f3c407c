// The character panels and the money box: the show step fills them from the
// model, the collect step takes them back.

#include "editor/BoxText.h"
#include "editor/ControlIndex.h"
#include "editor/KarbenEditor.h"
#include "savedata/SaveEdit.h"
#include "textconv/AnsiText.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace karben {

namespace {

using controls::kValuesPerPanel;
// A panel shows exactly the values an edit may change.
static_assert(kValuesPerPanel == kEditableValueCount);

// Characters beyond the panels are not shown and keep their values.
int shownCharacters(const SaveGame& game, int panels)
{
    // A negative count in the save gives 0, and a count above the panels or the stored records is
    // cut to the smaller of the two: 9 characters with 6 panels and 8 records give 6. So an index
    // below the result is valid for both the panels and the records.
    return std::clamp<int>(game.CharacterCount, 0, std::min(panels, static_cast<int>(game.Characters.size())));
}

} // namespace

// Redraws everything from m_saveGame, and can run again for each newly read save because it starts
// by hiding all panels.
void KarbenEditor::showCharacterPanels()
{
    // Without this, panels of a save with more characters would stay visible with their old
    // numbers.
    for (int panel = 0; panel < m_frame1.size(); ++panel) {
        m_frame1.at(panel)->hide();
    }
    setBoxText(m_text1, numberText(m_saveGame.Header.Money));

    const int shown = shownCharacters(m_saveGame, m_frame1.size());
    for (int panel = 0; panel < shown; ++panel) {
        const CharacterRecord& character = m_saveGame.Characters[static_cast<std::size_t>(panel)];
        QGroupBox* frame = m_frame1.at(panel);
        frame->show();
        const QString name = QString::fromStdString(AnsiFieldToText(character.Name));
        frame->setTitle(name);
        nameValueBoxes(panel, name);
        for (int value = 0; value < kValuesPerPanel; ++value) {
            setBoxText(m_txtVal1.at(controls::txtVal1(panel, value)),
                       numberText(character.Stats.Values[static_cast<std::size_t>(value)]));
        }
    }
}

// Gives each value box of one panel an accessible name made of the character's number, the name if
// there is one, and the caption beside the box.
void KarbenEditor::nameValueBoxes(int panel, const QString& characterName)
{
    QString character = QStringLiteral("캐릭터 %1").arg(panel + 1);
    if (!characterName.isEmpty()) {
        character += QLatin1Char(' ') + characterName;
    }
    // Gathered before any box is named, since a caption's repeats can only be counted once the
    // whole panel is known.
    QStringList captions;
    for (int value = 0; value < kValuesPerPanel; ++value) {
        captions << m_label1.at(controls::label1(panel, value))->text();
    }
    for (int value = 0; value < kValuesPerPanel; ++value) {
        const QString& caption = captions[value];
        // The count includes the caption itself, so 1 means it is unique.
        const bool repeated = captions.count(caption) > 1;
        QString name = character + QStringLiteral(": ") + caption;
        if (repeated) {
            name += QStringLiteral(" (위에서 %1번째)").arg(value + 1);
        }
        m_txtVal1.at(controls::txtVal1(panel, value))->setAccessibleName(name);
    }
}

// Appends the money first, then the values panel by panel. The first box that yields no number
// ends it with false, and `edits` then still holds what was appended before.
bool KarbenEditor::collectCharacterPanels(const SaveGame& game, BoxReading& reading,
                                          std::vector<FieldEdit>& edits) const
{
    const std::optional<std::int32_t> money = reading.take(
        m_text1->text(), [&] { return QStringLiteral("\"%1\"").arg(m_label1.at(controls::kMoneyLabel)->text()); });
    if (!money) {
        return false;
    }
    edits.push_back({MoneyPointer(), *money});

    // Same bound as in the show step, so boxes of hidden panels, which may still hold an earlier
    // save's text, are not read.
    const int shown = shownCharacters(game, m_frame1.size());
    for (int panel = 0; panel < shown; ++panel) {
        for (int value = 0; value < kValuesPerPanel; ++value) {
            // Two captions appear twice in a panel, so the place is named too.
            const std::optional<std::int32_t> number =
                reading.take(m_txtVal1.at(controls::txtVal1(panel, value))->text(), [&] {
                    return QStringLiteral("캐릭터 %1 \"%2\"(위에서 %3번째)")
                        .arg(panel + 1)
                        .arg(m_label1.at(controls::label1(panel, value))->text())
                        .arg(value + 1);
                });
            if (!number) {
                return false;
            }
            edits.push_back(
                {CharacterValuePointer(static_cast<std::size_t>(panel), static_cast<std::size_t>(value)), *number});
        }
    }
    return true;
}

} // namespace karben
