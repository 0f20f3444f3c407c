#pragma once

// The money, "소지금" (Label1(50)) and its box Text1: shown from the save's
// header, taken back as an edit, and compared with what it showed at the
// load or the last save.

#include "editor/form/SavePart.h"
#include "savedata/SaveEdit.h"
#include "savedata/SaveGame.h"

#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QWidget;

namespace karben {

class BoxReading;

class MoneyBox : public SavePart {
    Q_OBJECT

public:
    // The caption and the box, hidden, in `client`.
    explicit MoneyBox(QWidget* client);

    void showMoney(const SaveGame& game);
    // Both shown, as after the first load.
    void reveal();
    // The box takes the focus, as after a load.
    void takeFocus();
    // The box through `reading`; false when it is refused.
    [[nodiscard]] bool collect(BoxReading& reading, std::vector<FieldEdit>& edits) const;

    void showSave(const SaveGame& game) override { showMoney(game); }
    [[nodiscard]] bool collectEdits(const SaveGame& /*game*/, BoxReading& reading,
                                    std::vector<FieldEdit>& edits) const override
    {
        return collect(reading, edits);
    }

    void rememberShown() override;
    [[nodiscard]] bool hasEdits() const override;

    // The box, for the window's Tab order.
    [[nodiscard]] QWidget* tabStop() const;
    [[nodiscard]] std::vector<QWidget*> tabStops() const override { return {tabStop()}; }

private:
    QLabel* m_caption = nullptr;
    QLineEdit* m_box = nullptr;
    QString m_shownText;
};

} // namespace karben
