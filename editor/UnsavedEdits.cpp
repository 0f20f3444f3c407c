// Unsaved edits: what the window shows now against what it showed at the
// load or the last save, and the question before such edits are dropped.

#include "editor/BoxText.h"
#include "editor/ControlIndex.h"
#include "editor/KarbenEditor.h"
#include "editor/MessageText.h"
#include "editor/Messages.h"

#include <QCloseEvent>
#include <QLineEdit>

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

void KarbenEditor::watchForEdits()
{
    // Item rows report their edits from their own handlers (ItemRows.cpp).
    // Every change of a text, not only typing: a screen reader setting it,
    // undo and the context menu's paste change it without a key.
    const auto watch = [this](QLineEdit* box) {
        connect(box, &QLineEdit::textChanged, this, &KarbenEditor::showTitle);
    };
    watch(m_text1);
    for (int panel = 0; panel < m_frame1.size(); ++panel) {
        for (int value = 0; value < controls::kValuesPerPanel; ++value) {
            watch(m_txtVal1.at(controls::txtVal1(panel, value)));
        }
    }
}

QStringList KarbenEditor::boxTexts() const
{
    QStringList texts{m_text1->text()};
    for (int panel = 0; panel < m_frame1.size(); ++panel) {
        for (int value = 0; value < controls::kValuesPerPanel; ++value) {
            texts << m_txtVal1.at(controls::txtVal1(panel, value))->text();
        }
    }
    return texts;
}

void KarbenEditor::rememberShownTexts()
{
    m_savedBoxTexts = boxTexts();
    // Empty after a load; after a save, the rows keep showing what was typed.
    m_savedItemEdits = m_itemEdits;
    m_savedAllAmounts = m_allAmounts;
    // Now only the rows typed in can show another text than the one given to all.
    m_allAmountsDiffering = 0;
    for (const auto& [row, edit] : m_itemEdits) {
        m_allAmountsDiffering += m_allAmounts && edit.amount && *edit.amount != *m_allAmounts ? 1 : 0;
    }
    showTitle();
}

QString KarbenEditor::savedAmountText(int row, const ItemRowEdit& saved) const
{
    if (saved.amount) {
        return *saved.amount;
    }
    return m_savedAllAmounts ? *m_savedAllAmounts : numberText(m_saveGame.Items[static_cast<std::size_t>(row)].Amount);
}

std::int64_t KarbenEditor::rowsSavedOtherThan(const QString& text) const
{
    // A row that showed the model showed NumberToText of it: only a text
    // that is a number's own spelling can be the same, and then only where
    // the model holds that number.
    const std::optional<std::int32_t> number = boxNumber(text);
    const bool spelt = number && numberText(*number) == text;
    const auto rowsDifferingFromModel = [&] {
        const auto first = m_saveGame.Items.begin();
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
            : !spelt || m_saveGame.Items[static_cast<std::size_t>(row)].Amount != *number;
        differing += (*saved.amount != text ? 1 : 0) - (differedBefore ? 1 : 0);
    }
    return differing;
}

bool KarbenEditor::itemRowsEdited() const
{
    // Only rows with an edit, now or at the last save, can differ, and every
    // row edited at the last save still has its edit: a walk over the edits,
    // not over the rows. With a text given to all rows, the rows without a
    // typed quantity are counted in m_allAmountsDiffering.
    std::int64_t differing = m_allAmounts ? m_allAmountsDiffering : 0;
    for (const auto& [row, now] : m_itemEdits) {
        if (row < 0 || static_cast<std::size_t>(row) >= m_saveGame.Items.size()) {
            continue;
        }
        const ItemEntry& entry = m_saveGame.Items[static_cast<std::size_t>(row)];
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

bool KarbenEditor::hasUnsavedEdits() const
{
    // Before the first load nothing can be edited.
    if (m_currentFile.empty()) {
        return false;
    }
    return boxTexts() != m_savedBoxTexts || itemRowsEdited();
}

bool KarbenEditor::mayDropEdits()
{
    if (!hasUnsavedEdits()) {
        return true;
    }
    const Question question{
        QStringLiteral("%1에 저장하지 않은 변경 내용이 있습니다. 저장할까요?").arg(shownFileName(m_currentFile)),
        {Answer::Save, Answer::Discard, Answer::Cancel},
        Answer::Save};
    switch (ask(this, question)) {
    case Answer::Save:
        // A refused value, a failed write or a No to another question keeps
        // the window and the edits.
        return WriteSaveFile();
    case Answer::Discard:
        return true;
    default:
        return false;
    }
}

bool KarbenEditor::mayRereadOverEdits()
{
    if (!hasUnsavedEdits()) {
        return true;
    }
    const Question question{
        QStringLiteral("변경 내용을 버리고 다시 읽을까요?"), {Answer::Reread, Answer::Cancel}, Answer::Cancel};
    return ask(this, question) == Answer::Reread;
}

void KarbenEditor::closeEvent(QCloseEvent* event)
{
    // Not from under an open question: the window and the save it asks about
    // would go while the question waits.
    if (mayRunCommand() && mayDropEdits()) {
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace karben
