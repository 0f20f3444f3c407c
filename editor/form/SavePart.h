#pragma once

// What the window asks of each part that shows the save (the character
// panels, the money box, the item list), so that it loops over them alike.

#include "savedata/SaveEdit.h"
#include "savedata/SaveGame.h"

#include <QObject>

#include <vector>

class QWidget;

namespace karben {

class BoxReading;

class SavePart : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The model's values, as after a load: no edits.
    virtual void showSave(const SaveGame& game) = 0;
    // The part's boxes through `reading` as edits of `game`; false at the
    // first refused one.
    [[nodiscard]] virtual bool collectEdits(const SaveGame& game, BoxReading& reading,
                                            std::vector<FieldEdit>& edits) const = 0;

    // What the part shows now is what later edits are told by.
    virtual void rememberShown() = 0;
    [[nodiscard]] virtual bool hasEdits() const = 0;

    // The part's stops in the window's Tab order, in their order.
    [[nodiscard]] virtual std::vector<QWidget*> tabStops() const = 0;

signals:
    // Any change the user can save, typed or not, but for showSave's.
    void edited();
};

// Each part's rememberShown, in order.
void rememberShown(const std::vector<SavePart*>& parts);
// Whether any part has edits.
[[nodiscard]] bool anyEdited(const std::vector<SavePart*>& parts);

} // namespace karben
