#pragma once

// The item list, Frame2: a small pool of row controls over the model's items
// in a viewport, its scroll bar, the wheel, the rows' focus and Tab order,
// their context menu with "모든 수량 바꾸기…", and the edits the user made,
// kept by row apart from the controls. It reads the model and the names it
// is given and changes neither.

#include "catalogue/ItemCatalogue.h"
#include "editor/form/FormLayer.h"
#include "editor/form/SavePart.h"
#include "editor/items/ItemEditState.h"
#include "editor/items/ItemRowLayout.h"
#include "editor/items/ItemRowPool.h"
#include "savedata/SaveEdit.h"
#include "savedata/SaveGame.h"

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class QGroupBox;
class QPoint;
class QScrollBar;
class QStringListModel;
class QWidget;

namespace karben {

class BoxReading;

class ItemList : public SavePart {
    Q_OBJECT

public:
    // Frame2 and its controls, hidden, in `client`, showing the items of
    // `model` by the names of `names`; both must outlive the list.
    ItemList(QWidget* client, const SaveGame& model, const ItemCatalogue& names);

    // "0" to "135" in every row's list, once, before the first load.
    void fillIdList();
    // The rows of the model, from the top, without edits; the panel stays
    // hidden until revealRows().
    void BuildItemRows();
    void ClearItemRows();
    // Shown when the model has items.
    void revealRows();
    // The edited rows of the model through `reading`; false at the first
    // refused quantity.
    [[nodiscard]] bool CollectItemRows(BoxReading& reading, std::vector<FieldEdit>& edits) const
    {
        return m_edits.collect(reading, edits);
    }
    // The same, for callers that still pass the model: it must be the one
    // the list was made with.
    [[nodiscard]] bool CollectItemRows(const SaveGame& game, BoxReading& reading, std::vector<FieldEdit>& edits) const;

    // The rows of the model the list was given, which is `game`.
    void showSave(const SaveGame& /*game*/) override { BuildItemRows(); }
    [[nodiscard]] bool collectEdits(const SaveGame& game, BoxReading& reading,
                                    std::vector<FieldEdit>& edits) const override
    {
        return CollectItemRows(game, reading, edits);
    }

    // What the rows show now is what later edits are told by.
    void rememberShown() override { m_edits.rememberShown(); }
    [[nodiscard]] bool hasEdits() const override { return m_edits.hasEdits(); }

    // Tab and Shift+Tab from `from` through the rows, in the order of the
    // rows; false when Tab is not the list's to take.
    [[nodiscard]] bool tabFrom(QWidget* from, bool next);
    // Where Tab goes on after the last row: the window's first stop.
    void setStopAfterList(QWidget* stop) { m_stopAfter = stop; }
    // The scroll bar and row 0.
    [[nodiscard]] std::vector<QWidget*> tabStops() const override;

protected:
    // A row's control taking the focus scrolls into view.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onItemPicked(int row);
    void onAmountTyped(int row, const QString& text);
    void onScrolled();

    // ItemRows.cpp: the pool, which rows are in view, which pool row shows
    // each, and the one place where a pool row is filled for an item row
    // (fillItemRow: object and accessible names, selection, name, quantity).
    [[nodiscard]] ItemRowControls createItemRowControls();
    void createItemPool();
    void addPoolRow();
    void placeItemRows();
    void fillItemRow(ItemRowControls& controls, int row);
    void nameItemRow(ItemRowControls& controls, int row);
    void releaseItemRow(ItemRowControls& controls);
    [[nodiscard]] QString itemNameText(const ItemRowControls& controls) const;
    [[nodiscard]] ItemRowControls* itemRowShowing(int row);
    [[nodiscard]] form::TwipsRect itemRowPlace(int row, ItemRowPart part) const;
    // The quantity text of the rows in view, after a change to all of them.
    void showItemAmounts();

    // AllAmounts.cpp
    void watchItemRowMenu(const ItemRowControls& controls);
    void showItemRowMenu(QWidget* row, const QPoint& globalPos);
    void onSetAllAmounts();
    void applyAllAmounts(const QString& text);

    // ItemRowFocus.cpp
    [[nodiscard]] QWidget* focusWidget() const;
    [[nodiscard]] std::optional<ItemRowFocus> itemRowFocusOf(const QWidget* widget) const;
    [[nodiscard]] QWidget* tabStopFrom(QWidget* start, bool next) const;
    bool focusItemRow(const ItemRowFocus& target, Qt::FocusReason reason);
    void scrollIntoView(const ItemRowFocus& target);
    void moveFocusOutOfItemRow(const ItemRowControls& controls);
    // Gives the focus back to the control of a row that scrolled out with it.
    void restoreHeldFocus(const ItemRowControls& controls);

    const SaveGame& m_model;
    const ItemCatalogue& m_names;

    QGroupBox* m_frame2 = nullptr;
    QWidget* m_picItemframe = nullptr;
    QWidget* m_picItem = nullptr;
    QScrollBar* m_vScroll1 = nullptr;
    // "0" to "135", filled once at start and shared by every row's list.
    QStringListModel* m_itemIdModel = nullptr;
    QPointer<QWidget> m_stopAfter;
    // Pool row k % size shows item row k while it is in view.
    std::vector<ItemRowControls> m_itemPool;
    // Where each row stands, and which pool row shows which item row.
    ItemRowLayout m_layout;
    // What the user changed, by row, and what the rows showed at the last save.
    ItemEditState m_edits;
    // The control that had the focus when its row scrolled out of view,
    // while the viewport holds the focus for it.
    std::optional<ItemRowFocus> m_heldFocus;
    bool m_restoringFocus = false;
};

} // namespace karben
