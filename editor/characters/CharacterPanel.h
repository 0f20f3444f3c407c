#pragma once

// One character's panel, Frame1(i): the character's name as its caption and
// the ten values an edit may change, each box with its caption. It shows a
// character of the model, takes its boxes back as edits, and tells whether
// they differ from what it showed at the load or the last save.

#include "editor/form/ControlIndex.h"
#include "editor/form/SavePart.h"
#include "savedata/SaveEdit.h"
#include "savedata/SaveGame.h"

#include <QStringList>

#include <array>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace karben {

class BoxReading;

// Characters beyond the panels are not shown and keep their values.
[[nodiscard]] int shownCharacters(const SaveGame& game, int panels);

class CharacterPanel : public SavePart {
    Q_OBJECT

public:
    // Frame1(panel) with txtVal1 and Label1 of that panel, hidden, in `client`.
    CharacterPanel(int panel, QWidget* client);

    [[nodiscard]] int panel() const { return m_panel; }

    // Hidden; its boxes keep their texts until the next showCharacter.
    void hideCharacter();
    // Shown, with the character's name as the caption and its values.
    void showCharacter(const CharacterRecord& character);
    // The ten boxes through `reading` as edits of character `panel()`; false
    // at the first refused one.
    [[nodiscard]] bool collect(BoxReading& reading, std::vector<FieldEdit>& edits) const;

    // Hidden, then the character of this panel when `game` has one.
    void showSave(const SaveGame& game) override;
    // Nothing from a panel `game` has no character for.
    [[nodiscard]] bool collectEdits(const SaveGame& game, BoxReading& reading,
                                    std::vector<FieldEdit>& edits) const override;

    void rememberShown() override;
    [[nodiscard]] bool hasEdits() const override;

    // The boxes top to bottom.
    [[nodiscard]] std::vector<QWidget*> tabStops() const override;

private:
    // Accessible names of the ten boxes: the character, the caption and,
    // where a caption appears twice, its place.
    void nameValueBoxes(const QString& characterName);
    [[nodiscard]] QStringList boxTexts() const;

    int m_panel;
    QGroupBox* m_frame = nullptr;
    std::array<QLineEdit*, controls::kValuesPerPanel> m_boxes{};
    std::array<QLabel*, controls::kValuesPerPanel> m_captions{};
    QStringList m_shownTexts;
    // What follows the character in each box's accessible name.
    const QStringList m_valueNames;
};

} // namespace karben
