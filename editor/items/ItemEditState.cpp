// The item rows' edits: what the rows show now against what they showed at
// the load or the last save, walked by the edits, not by the rows.

#include "editor/items/ItemEditState.h"
#include "editor/form/BoxText.h"

#include <algorithm>
#include <climits>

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

int ItemEditState::rowsOf(const SaveGame& game)
{
    return std::clamp<int>(game.ItemCount, 0, static_cast<int>(std::min<std::size_t>(game.Items.size(), INT_MAX)));
}

void ItemEditState::clear()
{
    m_edits.clear();
    m_allAmounts.reset();
    m_rows = 0;
}

void ItemEditState::giveAllAmounts(const QString& text)
{
    for (auto& [row, edit] : m_edits) {
        edit.amount.reset();
    }
    m_allAmounts = text;
    m_allAmountsDiffering = rowsSavedOtherThan(text);
}

std::int32_t ItemEditState::itemIdShown(int row) const
{
    const auto edited = m_edits.find(row);
    const std::int32_t read = m_model.Items[static_cast<std::size_t>(row)].ItemId;
    return edited != m_edits.end() && edited->second.itemId ? *edited->second.itemId : read;
}

QString ItemEditState::amountShown(int row) const
{
    const auto edited = m_edits.find(row);
    return edited != m_edits.end() && edited->second.amount
        ? *edited->second.amount
        : m_allAmounts.value_or(numberText(m_model.Items[static_cast<std::size_t>(row)].Amount));
}

void ItemEditState::rememberShown()
{
    // Empty after a load; after a save, the rows keep showing what was typed.
    m_saved = m_edits;
    m_savedAllAmounts = m_allAmounts;
    // Now only the rows typed in can show another text than the one given to all.
    m_allAmountsDiffering = 0;
    for (const auto& [row, edit] : m_edits) {
        m_allAmountsDiffering += m_allAmounts && edit.amount && *edit.amount != *m_allAmounts ? 1 : 0;
    }
}

QString ItemEditState::savedAmountText(int row, const ItemRowEdit& saved) const
{
    if (saved.amount) {
        return *saved.amount;
    }
    return m_savedAllAmounts ? *m_savedAllAmounts : numberText(m_model.Items[static_cast<std::size_t>(row)].Amount);
}

std::int64_t ItemEditState::rowsSavedOtherThan(const QString& text) const
{
    // A row that showed the model showed NumberToText of it: only a text
    // that is a number's own spelling can be the same, and then only where
    // the model holds that number.
    const std::optional<std::int32_t> number = boxNumber(text);
    const bool spelt = number && numberText(*number) == text;
    const auto rowsDifferingFromModel = [&] {
        const auto first = m_model.Items.begin();
        return static_cast<std::int64_t>(
            std::count_if(first, first + m_rows, [&](const ItemEntry& entry) { return entry.Amount != *number; }));
    };
    // The rows as they showed without a typed quantity of their own, then
    // the rows that had one.
    std::int64_t differing = 0;
    if (m_savedAllAmounts) {
        differing = *m_savedAllAmounts != text ? m_rows : 0;
    } else {
        differing = spelt ? rowsDifferingFromModel() : m_rows;
    }
    for (const auto& [row, saved] : m_saved) {
        if (row < 0 || row >= m_rows || !saved.amount) {
            continue;
        }
        const bool differedBefore = m_savedAllAmounts
            ? *m_savedAllAmounts != text
            : !spelt || m_model.Items[static_cast<std::size_t>(row)].Amount != *number;
        differing += (*saved.amount != text ? 1 : 0) - (differedBefore ? 1 : 0);
    }
    return differing;
}

bool ItemEditState::hasEdits() const
{
    // Only rows with an edit, now or at the last save, can differ, and every
    // row edited at the last save still has its edit: a walk over the edits,
    // not over the rows. With a text given to all rows, the rows without a
    // typed quantity are counted in m_allAmountsDiffering.
    std::int64_t differing = m_allAmounts ? m_allAmountsDiffering : 0;
    for (const auto& [row, now] : m_edits) {
        if (row < 0 || static_cast<std::size_t>(row) >= m_model.Items.size()) {
            continue;
        }
        const ItemEntry& entry = m_model.Items[static_cast<std::size_t>(row)];
        const auto found = m_saved.find(row);
        const ItemRowEdit saved = found == m_saved.end() ? ItemRowEdit{} : found->second;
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

bool ItemEditState::collect(BoxReading& reading, std::vector<FieldEdit>& edits) const
{
    // Rows without edits keep what was read; the edits go in row order, so
    // a refused quantity is the first in the list. Only an edited quantity
    // can read as another number: the others show NumberToText of the model.
    const int rows = rowsOf(m_model);
    const auto collect = [&](int row, const ItemRowEdit* edit) {
        const auto at = static_cast<std::size_t>(row);
        if (edit != nullptr && edit->itemId) {
            edits.push_back({ItemIdPointer(at), *edit->itemId});
        }
        const std::optional<QString>& text = edit != nullptr && edit->amount ? edit->amount : m_allAmounts;
        if (!text) {
            return true;
        }
        const std::optional<std::int32_t> amount =
            reading.take(*text, [row] { return QStringLiteral("아이템 %1번째 줄의 수량").arg(row + 1); });
        if (amount) {
            edits.push_back({ItemAmountPointer(at), *amount});
        }
        return amount.has_value();
    };
    if (!m_allAmounts) {
        for (const auto& [row, edit] : m_edits) {
            if (row >= rows) {
                break;
            }
            if (!collect(row, &edit)) {
                return false;
            }
        }
        return true;
    }
    // Every row shows the text given to all, or its own.
    auto edit = m_edits.begin();
    for (int row = 0; row < rows; ++row) {
        const bool own = edit != m_edits.end() && edit->first == row;
        if (!collect(row, own ? &(edit++)->second : nullptr)) {
            return false;
        }
    }
    return true;
}

} // namespace karben
