// The item rows' unsaved edits: what the rows show now against what they
// showed at the load or the last save, walked by the edits, not by the rows.

#include "editor/form/BoxText.h"
#include "editor/items/ItemList.h"

#include <algorithm>

namespace karben {

namespace {

// What a row shows for one of its parts: the edit, or else the model's value.
template <class Value, class FromModel>
bool showsTheSame(const std::optional<Value>& now, const std::optional<Value>& saved, FromModel fromModel)
{
    if (now.has_value() == saved.has_value()) {
        return !now || *now == *saved;
    }
    return (now ? *now : *saved) == fromModel();
}

} // namespace

void ItemList::rememberShown()
{
    // Empty after a load; after a save, the rows keep showing what was typed.
    m_savedItemEdits = m_itemEdits;
    m_savedAllAmounts = m_allAmounts;
    // Now only the rows typed in can show another text than the one given to all.
    m_allAmountsDiffering = 0;
    for (const auto& [row, edit] : m_itemEdits) {
        m_allAmountsDiffering += m_allAmounts && edit.amount && *edit.amount != *m_allAmounts ? 1 : 0;
    }
}

QString ItemList::savedAmountText(int row, const ItemRowEdit& saved) const
{
    if (saved.amount) {
        return *saved.amount;
    }
    return m_savedAllAmounts ? *m_savedAllAmounts : numberText(m_model.Items[static_cast<std::size_t>(row)].Amount);
}

std::int64_t ItemList::rowsSavedOtherThan(const QString& text) const
{
    // A row that showed the model showed NumberToText of it: only a text
    // that is a number's own spelling can be the same, and then only where
    // the model holds that number.
    const std::optional<std::int32_t> number = boxNumber(text);
    const bool spelt = number && numberText(*number) == text;
    const auto rowsDifferingFromModel = [&] {
        const auto first = m_model.Items.begin();
        return static_cast<std::int64_t>(
            std::count_if(first, first + m_itemRows, [&](const ItemEntry& entry) { return entry.Amount != *number; }));
    };
    // The rows as they showed without a typed quantity of their own, then
    // the rows that had one.
    std::int64_t differing = 0;
    if (m_savedAllAmounts) {
        differing = *m_savedAllAmounts != text ? m_itemRows : 0;
    } else {
        differing = spelt ? rowsDifferingFromModel() : m_itemRows;
    }
    for (const auto& [row, saved] : m_savedItemEdits) {
        if (row < 0 || row >= m_itemRows || !saved.amount) {
            continue;
        }
        const bool differedBefore = m_savedAllAmounts
            ? *m_savedAllAmounts != text
            : !spelt || m_model.Items[static_cast<std::size_t>(row)].Amount != *number;
        differing += (*saved.amount != text ? 1 : 0) - (differedBefore ? 1 : 0);
    }
    return differing;
}

bool ItemList::hasEdits() const
{
    // Only rows with an edit, now or at the last save, can differ, and every
    // row edited at the last save still has its edit: a walk over the edits,
    // not over the rows. With a text given to all rows, the rows without a
    // typed quantity are counted in m_allAmountsDiffering.
    std::int64_t differing = m_allAmounts ? m_allAmountsDiffering : 0;
    for (const auto& [row, now] : m_itemEdits) {
        if (row < 0 || static_cast<std::size_t>(row) >= m_model.Items.size()) {
            continue;
        }
        const ItemEntry& entry = m_model.Items[static_cast<std::size_t>(row)];
        const auto found = m_savedItemEdits.find(row);
        const ItemRowEdit saved = found == m_savedItemEdits.end() ? ItemRowEdit{} : found->second;
        if (!showsTheSame(now.itemId, saved.itemId, [&] { return entry.ItemId; })) {
            return true;
        }
        if (!m_allAmounts) {
            if (!showsTheSame(now.amount, saved.amount, [&] { return numberText(entry.Amount); })) {
                return true;
            }
        } else if (now.amount) {
            const QString savedText = savedAmountText(row, saved);
            if (*now.amount != savedText) {
                return true;
            }
            // Counted among the rows that show the text given to all.
            differing -= *m_allAmounts != savedText ? 1 : 0;
        }
    }
    return differing > 0;
}

} // namespace karben
