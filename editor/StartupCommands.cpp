// Start-up, the menu, the two buttons, and the two procedures every load and
// every save go through.

#include "editor/KarbenEditor.h"

#include "console/Console.h"
#include "editor/characters/CharacterPanel.h"
#include "editor/characters/MoneyBox.h"
#include "editor/commands/Questions.h"
#include "editor/commands/RememberedFolder.h"
#include "editor/commands/WindowCommands.h"
#include "editor/form/BoxText.h"
#include "editor/form/ControlIndex.h"
#include "editor/items/ItemList.h"
#include "editor/messages/MessageText.h"
#include "editor/messages/Messages.h"
#include "editor/messages/Particles.h"
#include "fileio/FileExists.h"
#include "fileio/Journal.h"
#include "fileio/VirtualStore.h"
#include "savedata/SaveEdit.h"
#include "savedata/SaveFile.h"
#include "savedata/SaveSlot.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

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

bool KarbenEditor::runLoad()
{
    warnIfNoHangulFont();
    // A save killed last time is undone before anything is read.
    for (const std::string& notice : ApplyEveryJournal()) {
        showMessage(this, fromCore(notice));
    }
    if (!FileExists(GameFileInUse(kItemTableName)) && !enterGameFolder()) {
        return false;
    }
    if (const Status loaded = LoadItemCatalogue(m_itemCatalogue); !loaded) {
        showMessage(this, fromCore(loaded.message));
        return false;
    }
    m_gameCatalogue = m_itemCatalogue;
    rememberGameFolder(QDir::currentPath());

    m_items->fillIdList();
    return true;
}

void KarbenEditor::warnIfNoHangulFont()
{
    if (form::hasHangulFont()) {
        return;
    }
    // Said in Latin letters, which show without a Korean font.
    const QString text =
        QStringLiteral("No font with Korean (Hangul) letters is installed, so the window's texts show as empty boxes.\n"
                       "Install a Korean font: on Debian or Ubuntu the package fonts-baekmuk, whose Gulim the "
                       "window is laid out for (sudo apt-get install fonts-baekmuk); on Windows the Korean "
                       "supplemental fonts "
                       "(Gulim, Malgun Gothic) from Settings, Apps, Optional features.");
    (void)console::WriteText(console::Stream::Error, "karben_editor: " + text.toStdString() + "\n");
    showMessage(this, text, QStringLiteral("Karben editor"));
}

void KarbenEditor::onMnuOpenFileClick(int index)
{
    openFile(SlotFileName(index + 1));
}

void KarbenEditor::openFile(const std::string& name)
{
    // Every way to open a save comes here: the slots, another file, a drop.
    if (!mayRunCommand()) {
        return;
    }
    // Under Program Files the game reads its VirtualStore copy first.
    const std::string file = GameFileInUse(name);
    if (!FileExists(file)) {
        showMissingSaveFile(file);
        return;
    }
    if (!mayDropEdits()) {
        return;
    }
    LoadSaveFile(file);
}

void KarbenEditor::onCommand1Click()
{
    if (!mayRunCommand()) {
        return;
    }
    // The file may have gone since it was opened; reading it then would only
    // create an empty one. The game may have made its VirtualStore copy since.
    const std::string loaded = m_currentFile;
    if (!FileExists(GameFileInUse(loaded))) {
        showMissingSaveFile(GameFileInUse(loaded));
        return;
    }
    if (!mayRereadOverEdits()) {
        return;
    }
    // While the question was open another file may have been opened, or
    // this one removed.
    if (loaded != m_currentFile) {
        return;
    }
    const std::string file = GameFileInUse(loaded);
    if (!FileExists(file)) {
        showMissingSaveFile(file);
        return;
    }
    LoadSaveFile(file);
}

void KarbenEditor::onCommand2Click()
{
    if (!mayRunCommand()) {
        return;
    }
    (void)WriteSaveFile();
}

void KarbenEditor::showMissingSaveFile(const std::string& file)
{
    // A folder or a broken link of that name is not missing: say what it is.
    if (const Status why = WhyNotAFile(file); !why) {
        showMessage(this, fromCore(why.message), QString::fromUtf8(kProgramTitle));
        return;
    }
    showMessage(
        this,
        QStringLiteral("%1 없습니다")
            .arg(withParticle(QStringLiteral("세이브 파일(%1)").arg(shownFileName(file)), Particle::SubjectIga)),
        QString::fromUtf8(kProgramTitle));
}

void KarbenEditor::LoadSaveFile(const std::string& file)
{
    // The table is copied once, when the read has succeeded.
    std::optional<ItemCatalogue> ownTable;
    const ItemCatalogue* const table = itemTableFor(file, ownTable);
    if (table == nullptr) {
        return;
    }
    // A refused read leaves the model as it was, so the window stays on the
    // previous file: rows, panels, title and CurrentFile alike.
    const ReadStepResult read = ReadSaveStep(file, m_saveGame, m_previousItemCount);
    if (!read.notice.empty()) {
        showMessage(this, fromCore(read.notice));
    }
    if (!read) {
        showMessage(this, fromCore(read.message));
        return;
    }
    m_currentFile = file;
    m_loadedFile = read.file;
    m_itemCatalogue = *table;
    ++m_modelChanges;

    m_items->BuildItemRows();
    showCharacters(m_saveGame);

    // What the load shows is what later edits are told by; this sets the title.
    rememberShownTexts();
    m_money->reveal();
    m_items->revealRows();
    m_commands->showButtons();
    m_commands->refreshRestoreEntry();
    // The money box takes the focus, and Tab goes on from it in the window's
    // order; the description says what can be done now.
    m_money->takeFocus();
    setAccessibleDescription(openFileDescription(m_currentFile));

    const int panels = controls::kPanelCount;
    if (m_saveGame.CharacterCount > panels) {
        showMessage(this,
                    QStringLiteral("이 세이브 파일에는 캐릭터가 %1명 있습니다. 처음 %2명만 보이며, "
                                   "보이지 않는 %3명은 읽은 값 그대로 저장됩니다.")
                        .arg(m_saveGame.CharacterCount)
                        .arg(panels)
                        .arg(m_saveGame.CharacterCount - panels));
    }
}

void KarbenEditor::showTitle()
{
    if (m_currentFile.empty()) {
        return;
    }
    // The file's name only, wherever it is kept.
    QString title =
        QString::fromUtf8(kLoadedTitlePrefix) + QFileInfo(fromCore(m_currentFile)).fileName() + QLatin1Char(']');
    if (hasUnsavedEdits()) {
        title += QLatin1Char('*');
    }
    setWindowTitle(title);
}

bool KarbenEditor::WriteSaveFile()
{
    // The file and the model are taken now. A question below cannot let a
    // load run (mayRunCommand), and should anything else replace the model
    // meanwhile, nothing is written: never the new values into another file.
    const std::string file = m_currentFile;
    const std::uint64_t changes = m_modelChanges;
    const auto stillTheSame = [&] {
        if (m_modelChanges == changes && m_currentFile == file) {
            return true;
        }
        showMessage(this,
                    QStringLiteral("저장하지 않았습니다: 질문이 열려 있는 동안 세이브 파일을 다시 불러오거나 "
                                   "저장했습니다. %1 파일은 바뀌지 않았습니다.")
                        .arg(shownFileName(file)));
        return false;
    };

    // Every value is taken before the file is opened; a refused box stops the
    // save with the model and the file as they were.
    // The boxes give edits; the save's own rules make them, as for the
    // command line.
    BoxReading reading;
    std::vector<FieldEdit> edits;
    if (!collectCharacters(m_saveGame, reading, edits) || !m_items->CollectItemRows(m_saveGame, reading, edits)) {
        showMessage(this, reading.refusal());
        return false;
    }
    SaveGame collected = m_saveGame;
    if (const EditResult edited = ApplyFieldEdits(collected, edits); !edited) {
        showMessage(this, fromCore(edited.message));
        return false;
    }
    // Texts such as "1,000,000" (1) or "abc" (0) are taken by the old rule;
    // the player says whether that is meant before anything is written.
    if (reading.misreadCount() > 0) {
        if (!askMisreadNumbers(this, reading) || !stillTheSame()) {
            return false;
        }
    }

    // The model stays as loaded until the file holds the new one: it is what
    // the file is compared with before anything is written over.
    IfChangedOnDisk ifChanged = IfChangedOnDisk::Refuse;
    VersionPolicy versions = VersionPolicy::Keep;
    WriteStepResult written = WriteSaveStep(file, collected, m_saveGame, ifChanged, m_loadedFile, versions);
    if (written.changedOnDisk) {
        // No: nothing is written and the boxes keep the edits, so the player
        // can "다시 읽기" or save anyway.
        if (!askOverwriteChanged(this, file) || !stillTheSame()) {
            return false;
        }
        ifChanged = IfChangedOnDisk::Overwrite;
        written = WriteSaveStep(file, collected, m_saveGame, ifChanged, m_loadedFile, versions);
    }
    // The file's content could not be kept first: nothing is written yet,
    // and the boxes keep the edits unless the player saves without it.
    if (written.versionFailed) {
        if (!askWriteWithoutVersion(this, fromCore(written.message)) || !stillTheSame()) {
            return false;
        }
        versions = VersionPolicy::Skip;
        written = WriteSaveStep(file, collected, m_saveGame, ifChanged, m_loadedFile, versions);
    }
    if (!written) {
        showMessage(this, fromCore(written.message));
        return false;
    }
    if (!written.notice.empty()) {
        showMessage(this, fromCore(written.notice));
    }
    if (!written.writtenTo.empty()) {
        // Saved as the game's VirtualStore copy: that is the open file now.
        m_currentFile = written.writtenTo;
        setAccessibleDescription(openFileDescription(m_currentFile));
    }
    m_saveGame = std::move(collected);
    m_loadedFile = written.file;
    ++m_modelChanges;
    // The boxes keep what was typed, and that is now what is saved.
    rememberShownTexts();
    m_commands->refreshRestoreEntry();
    return true;
}

void KarbenEditor::showCharacters(const SaveGame& game)
{
    for (CharacterPanel* panel : m_panels) {
        panel->hideCharacter();
    }
    m_money->showMoney(game);
    const int shown = shownCharacters(game, controls::kPanelCount);
    for (int panel = 0; panel < shown; ++panel) {
        m_panels[static_cast<std::size_t>(panel)]->showCharacter(game.Characters[static_cast<std::size_t>(panel)]);
    }
}

bool KarbenEditor::collectCharacters(const SaveGame& game, BoxReading& reading, std::vector<FieldEdit>& edits) const
{
    if (!m_money->collect(reading, edits)) {
        return false;
    }
    const int shown = shownCharacters(game, controls::kPanelCount);
    for (int panel = 0; panel < shown; ++panel) {
        if (!m_panels[static_cast<std::size_t>(panel)]->collect(reading, edits)) {
            return false;
        }
    }
    return true;
}

} // namespace karben
