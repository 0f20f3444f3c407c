#pragma once

// The money, "소지금" (Label1(50)) and its box Text1: shown from the save's
// header, taken back as an edit, and compared with what it showed at the
// load or the last save.

#include "savedata/SaveEdit.h"
#include "savedata/SaveGame.h"

#include <QObject>
#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QWidget;

namespace karben {

class BoxReading;

class MoneyBox : public QObject {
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

    void rememberShown();
    [[nodiscard]] bool hasEdits() const;

    // The box, for the window's Tab order.
    [[nodiscard]] QWidget* tabStop() const;

signals:
    // Any change of the box's text, typed or not, but for showMoney's.
    void edited();

private:
    QLabel* m_caption = nullptr;
    QLineEdit* m_box = nullptr;
    QString m_shownText;
};

} // namespace karben
