// Unsaved edits: what the parts show now against what they showed at the
// load or the last save, and the question before such edits are dropped.

#include "editor/KarbenEditor.h"

#include "editor/commands/Questions.h"
#include "editor/form/SavePart.h"
#include "editor/messages/Messages.h"

#include <QCloseEvent>

namespace karben {

bool hasUnsavedEdits(const SaveDocument& document, const std::vector<SavePart*>& parts)
{
    return !document.file().empty() && anyEdited(parts);
}

bool KarbenEditor::mayDropEdits()
{
    if (!hasUnsavedEdits(m_document, m_parts)) {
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
