#pragma once

// The item rows' edits, apart from any control: what the user picked and
// typed by row, the text given to every quantity, and what the rows showed
// at the load or the last save, kept over the model. The list's controls
// show what it says and hand it what the user does.

#include "savedata/SaveEdit.h"
#include "savedata/SaveGame.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace karben {

class BoxReading;

// An item row's edits; a row without one shows the model.
struct ItemRowEdit {
    std::optional<std::int32_t> itemId; // the entry the user picked
    std::optional<QString> amount;      // the quantity as typed
};

class ItemEditState {
public:
    // Over the items of `model`, which must outlive it.
    explicit ItemEditState(const SaveGame& model) : m_model(model) {}

    // The rows `game` has entries for; none for a count of 0 or less.
    [[nodiscard]] static int rowsOf(const SaveGame& game);

    // Edits belong to the rows of one load: none, and no rows until
    // setRows(). What the rows showed at the last save stays.
    void clear();
    void setRows(int rows) { m_rows = rows; }
    [[nodiscard]] int rows() const { return m_rows; }

    void pickItem(int row, std::int32_t id) { m_edits[row].itemId = id; }
    void typeAmount(int row, const QString& text) { m_edits[row].amount = text; }
    // "모든 수량 바꾸기…": a typed quantity gives way to `text`; a picked
    // item stays.
    void giveAllAmounts(const QString& text);

    // What row `row` shows: the id picked or read, the quantity typed, given
    // to all or read.
    [[nodiscard]] std::int32_t itemIdShown(int row) const;
    [[nodiscard]] QString amountShown(int row) const;

    // What the rows show now is what later edits are told by.
    void rememberShown();
    [[nodiscard]] bool hasEdits() const;
    // The edited rows of the model through `reading`, in row order; false at
    // the first refused quantity.
    [[nodiscard]] bool collect(BoxReading& reading, std::vector<FieldEdit>& edits) const;

private:
    // What a row showed at the load or the last save, `saved` its edit then.
    [[nodiscard]] QString savedAmountText(int row, const ItemRowEdit& saved) const;
    // The rows whose saved quantity text is not `text`: one walk over the
    // rows, no text made for a row.
    [[nodiscard]] std::int64_t rowsSavedOtherThan(const QString& text) const;

    const SaveGame& m_model;
    int m_rows = 0; // rows the model has entries for
    // Only the rows the user changed, until the next load.
    std::map<int, ItemRowEdit> m_edits;
    // The rows' edits at the load or the last save.
    std::map<int, ItemRowEdit> m_saved;
    // "모든 수량 바꾸기…": every quantity shows this text unless the row has a
    // typed quantity of its own; held once, not per row, for a million rows.
    std::optional<QString> m_allAmounts;
    std::optional<QString> m_savedAllAmounts;
    // Rows whose saved quantity text differs from m_allAmounts, typed rows
    // included; set when either changes.
    std::int64_t m_allAmountsDiffering = 0;
};

} // namespace karben
