// The commands on the open save (a slot opened, "다시 읽기", "저장") and the
// window's half of every load and save: the parts shown after the
// document's load, and read back into edits for its save.

#include "editor/KarbenEditor.h"

#include "editor/characters/MoneyBox.h"
#include "editor/commands/WindowCommands.h"
#include "editor/commands/WindowQuestions.h"
#include "editor/form/BoxText.h"
#include "editor/form/ControlIndex.h"
#include "editor/form/SavePart.h"
#include "editor/items/ItemList.h"
#include "editor/messages/Messages.h"
#include "editor/messages/Particles.h"
#include "savedata/SaveSlot.h"

#include <QFileInfo>

#include <algorithm>

namespace karben {

namespace {

constexpr char kLoadedTitlePrefix[] = "카르벤 에디터 by 하랑소 [";

QString fromCore(const std::string& text)
{
    return QString::fromStdString(text);
}

// Names the file actually used, a VirtualStore copy included.
QString openFileDescription(const std::string& file)
{
    return QStringLiteral("%1 열려 있습니다. 고친 값은 '저장'(Ctrl+S)으로 이 파일에 쓰고, '다시 읽기'(F5)로 "
                          "파일의 값을 다시 불러옵니다. 다른 세이브 파일은 '파일 열기' 메뉴에서 엽니다.")
        .arg(withParticle(fromCore(file), Particle::SubjectIga));
}

} // namespace

void KarbenEditor::onOpenSlot(int index)
{
    openFile(SlotFileName(index + 1));
}

void KarbenEditor::openFile(const std::string& name)
{
    // Every way to open a save comes here: the slots, another file, a drop.
    if (!mayRunCommand()) {
        return;
    }
    if (m_document.open(name, m_questions)) {
        showLoadedSave();
    }
}

void KarbenEditor::onReread()
{
    if (!mayRunCommand()) {
        return;
    }
    if (m_document.reread(m_questions)) {
        showLoadedSave();
    }
}

void KarbenEditor::onSave()
{
    if (!mayRunCommand()) {
        return;
    }
    (void)WriteSaveFile();
}

void KarbenEditor::showLoadedSave()
{
    const SaveGame& game = m_document.game();
    for (SavePart* part : m_parts) {
        part->showSave(game);
    }

    // What the load shows is what later edits are told by, and the title.
    rememberShown(m_parts);
    showTitle();
    m_money->reveal();
    m_items->revealRows();
    m_commands->showButtons();
    m_commands->refreshRestoreEntry();
    // The money box takes the focus, and Tab goes on from it in the window's
    // order; the description says what can be done now.
    m_money->takeFocus();
    setAccessibleDescription(openFileDescription(m_document.file()));

    const int panels = controls::kPanelCount;
    if (game.CharacterCount > panels) {
        showMessage(this,
                    QStringLiteral("이 세이브 파일에는 캐릭터가 %1명 있습니다. 처음 %2명만 보이며, "
                                   "보이지 않는 %3명은 읽은 값 그대로 저장됩니다.")
                        .arg(game.CharacterCount)
                        .arg(panels)
                        .arg(game.CharacterCount - panels));
    }
}

void KarbenEditor::showTitle()
{
    const std::string& file = m_document.file();
    if (file.empty()) {
        return;
    }
    // The file's name only, wherever it is kept.
    QString title = QString::fromUtf8(kLoadedTitlePrefix) + QFileInfo(fromCore(file)).fileName() + QLatin1Char(']');
    if (hasUnsavedEdits(m_document, m_parts)) {
        title += QLatin1Char('*');
    }
    setWindowTitle(title);
}

bool KarbenEditor::WriteSaveFile()
{
    // Every value is taken before the file is opened; a refused box stops the
    // save with the model and the file as they were. The boxes give edits;
    // the save's own rules make them, as for the command line.
    BoxReading reading;
    std::vector<FieldEdit> edits;
    const auto collect = [&](const SavePart* part) { return part->collectEdits(m_document.game(), reading, edits); };
    if (!std::all_of(m_parts.begin(), m_parts.end(), collect)) {
        showMessage(this, reading.refusal());
        return false;
    }
    const std::string before = m_document.file();
    WindowQuestions asked = m_questions.during(reading);
    if (!m_document.save(edits, asked)) {
        return false;
    }
    if (m_document.file() != before) {
        // Saved as the game's VirtualStore copy: that is the open file now.
        setAccessibleDescription(openFileDescription(m_document.file()));
    }
    // The boxes keep what was typed, and that is now what is saved.
    rememberShown(m_parts);
    showTitle();
    m_commands->refreshRestoreEntry();
    return true;
}

} // namespace karben
