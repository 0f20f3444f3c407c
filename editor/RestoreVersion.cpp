// "이전 버전으로 되돌리기…": the open save's versions, one picked, asked about,
// put back as the whole file, and the file read again.

#include "editor/KarbenEditor.h"
#include "editor/commands/Questions.h"
#include "editor/commands/VersionDialog.h"
#include "editor/commands/WindowCommands.h"
#include "editor/messages/MessageText.h"
#include "editor/messages/Messages.h"
#include "savedata/SaveVersions.h"

#include <algorithm>

namespace karben {

void KarbenEditor::onRestoreVersion()
{
    if (!mayRunCommand() || m_document.file().empty()) {
        return;
    }
    const std::string file = m_document.file();
    // Unsaved edits first: a save keeps a version of its own, so the list is
    // read after it.
    if (!mayDropEdits() || file != m_document.file()) {
        return;
    }
    Status listed;
    const std::vector<VersionRecord> versions = VersionsOfSave(file, listed);
    if (!listed) {
        showMessage(this, QString::fromStdString(listed.message));
        return;
    }
    if (versions.empty()) {
        showMessage(this, QStringLiteral("%1의 이전 버전이 없습니다.").arg(shownFileName(file)));
        m_commands->refreshRestoreEntry();
        return;
    }
    const std::optional<std::uint64_t> picked = pickVersion(this, file, versions);
    if (!picked || file != m_document.file()) {
        return;
    }
    const auto version = std::find_if(versions.begin(), versions.end(),
                                      [&](const VersionRecord& record) { return record.number == *picked; });
    if (version == versions.end() || !askRestoreVersion(this, file, versionTime(*version)) ||
        file != m_document.file()) {
        return;
    }
    RestoreStepResult restored = RestoreVersionStep(file, *picked);
    if (restored.versionFailed) {
        if (!askWriteWithoutVersion(this, QString::fromStdString(restored.status.message)) ||
            file != m_document.file()) {
            return;
        }
        restored = RestoreVersionStep(file, *picked, VersionPolicy::Skip);
    }
    if (!restored.notice.empty()) {
        showMessage(this, QString::fromStdString(restored.notice));
    }
    if (!restored.status) {
        showMessage(this, QString::fromStdString(restored.status.message));
        return;
    }
    // The file may have another shape now: read again, as "다시 읽기" does.
    if (m_document.load(file, m_questions)) {
        showLoadedSave();
    }
}

} // namespace karben
