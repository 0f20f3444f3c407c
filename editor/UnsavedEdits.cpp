// Unsaved edits: what the parts show now against what they showed at the
// load or the last save, and the question before such edits are dropped.

#include "editor/KarbenEditor.h"

#include "editor/commands/Questions.h"
#include "editor/form/SavePart.h"
#include "editor/messages/Messages.h"

#include <QCloseEvent>

#include <algorithm>

namespace karben {

void KarbenEditor::watchForEdits()
{
    // Every change of a box's text, not only typing, and every edit of the
    // item rows, retitles the window.
    for (SavePart* part : m_parts) {
        connect(part, &SavePart::edited, this, &KarbenEditor::showTitle);
    }
}

void KarbenEditor::rememberShownTexts()
{
    for (SavePart* part : m_parts) {
        part->rememberShown();
    }
    showTitle();
}

bool KarbenEditor::hasUnsavedEdits() const
{
    // Before the first load nothing can be edited.
    if (m_document.file().empty()) {
        return false;
    }
    return std::any_of(m_parts.begin(), m_parts.end(), [](const SavePart* part) { return part->hasEdits(); });
}

bool KarbenEditor::mayDropEdits()
{
    if (!hasUnsavedEdits()) {
        return true;
    }
    switch (askSaveUnsavedEdits(this, m_document.file())) {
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
