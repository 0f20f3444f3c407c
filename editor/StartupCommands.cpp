// Start-up, the menu, the two buttons, and the two procedures every load and
// every save go through.

#include "editor/BoxText.h"
#include "editor/ControlIndex.h"
#include "editor/KarbenEditor.h"
#include "editor/Messages.h"
#include "fileio/FileExists.h"
#include "fileio/Journal.h"
#include "savedata/SaveFile.h"
#include "textconv/NumberText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>

#include <cstdio>

namespace karben {

namespace {

constexpr char kLoadedTitlePrefix[] = "카르벤 에디터 by 하랑소 [";

QString fromCore(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

std::string KarbenEditor::SlotFileName(int slot)
{
    return "Save." + SlotNumberText(slot);
}

bool KarbenEditor::runLoad()
{
    warnIfNoHangulFont();
    // A save killed last time is undone before anything is read.
    for (const std::string& notice : RestoreUnfinishedSaves()) {
        showMessage(this, fromCore(notice));
    }
    if (!FileExists(kItemTableName)) {
        showMessage(this, QStringLiteral("data\\item.itm not found!!"));
        return false;
    }
    if (const Status loaded = LoadItemCatalogue(m_itemCatalogue); !loaded) {
        showMessage(this, fromCore(loaded.message));
        return false;
    }

    // Filled once: refilling a shared model would reset every row's list.
    QStringList ids;
    for (int id = 0; id < static_cast<int>(kItemDefCount); ++id) {
        ids.append(numberText(id));
    }
    m_itemIdModel->setStringList(ids);

    // Filling a list selects nothing; the model's first rows would select
    // its first entry.
    for (const ItemRowControls& controls : m_itemPool) {
        const QSignalBlocker quiet(controls.list);
        controls.list->setCurrentIndex(-1);
    }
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
                       "Install a Korean font: on Debian or Ubuntu the packages fonts-baekmuk or fonts-nanum "
                       "(sudo apt-get install fonts-baekmuk fonts-nanum); on Windows the Korean supplemental fonts "
                       "(Gulim, Malgun Gothic) from Settings, Apps, Optional features.");
    std::fprintf(stderr, "karben_editor: %s\n", text.toUtf8().constData());
    showMessage(this, text, QStringLiteral("Karben editor"));
}

void KarbenEditor::onMnuOpenFileClick(int index)
{
    const std::string file = SlotFileName(index + 1);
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
    // The file may have gone since it was opened; reading it then would only
    // create an empty one.
    if (!FileExists(m_currentFile)) {
        showMissingSaveFile(m_currentFile);
        return;
    }
    LoadSaveFile(m_currentFile);
}

void KarbenEditor::onCommand2Click()
{
    (void)WriteSaveFile();
}

void KarbenEditor::showMissingSaveFile(const std::string& file)
{
    showMessage(this, QStringLiteral("세이브 파일(%1)이 없습니다").arg(fromCore(file)),
                QString::fromUtf8(kProgramTitle));
}

void KarbenEditor::LoadSaveFile(const std::string& file)
{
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

    BuildItemRows();
    showCharacterPanels();

    // What the load shows is what later edits are told by; this sets the title.
    rememberShownTexts();
    m_label1.at(controls::kMoneyLabel)->show();
    m_text1->show();
    // A negative count has no rows either.
    m_frame2->setVisible(m_saveGame.ItemCount > 0);
    m_command1->show();
    m_command2->show();

    const int panels = m_frame1.size();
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
    QString title = QString::fromUtf8(kLoadedTitlePrefix) + fromCore(m_currentFile) + QLatin1Char(']');
    if (hasUnsavedEdits()) {
        title += QLatin1Char('*');
    }
    setWindowTitle(title);
}

bool KarbenEditor::WriteSaveFile()
{
    // Every value is taken before the file is opened; a refused box stops the
    // save with the model and the file as they were.
    SaveGame collected = m_saveGame;
    BoxReading reading;
    if (!collectCharacterPanels(collected, reading) || !CollectItemRows(collected, reading)) {
        showMessage(this, reading.refusal());
        return false;
    }
    // Texts such as "1,000,000" (1) or "abc" (0) are taken by the old rule;
    // the player says whether that is meant before anything is written.
    if (!reading.misread().isEmpty()) {
        const Question misread{misreadNumbersQuestion(reading.misread()), {Answer::Yes, Answer::No}, Answer::No};
        if (ask(this, misread) != Answer::Yes) {
            return false;
        }
    }

    // The model stays as loaded until the file holds the new one: it is what
    // the file is compared with before anything is written over.
    WriteStepResult written = WriteSaveStep(m_currentFile, collected, m_saveGame);
    if (written.changedOnDisk) {
        const Question overwrite{
            QStringLiteral("다른 프로그램이 %1을 바꿨습니다. 덮어쓸까요?").arg(fromCore(m_currentFile)),
            {Answer::Yes, Answer::No},
            Answer::No};
        // No: nothing is written and the boxes keep the edits, so the player
        // can "다시 읽기" or save anyway.
        if (ask(this, overwrite) != Answer::Yes) {
            return false;
        }
        written = WriteSaveStep(m_currentFile, collected, m_saveGame, IfChangedOnDisk::Overwrite);
    }
    if (!written) {
        showMessage(this, fromCore(written.message));
        return false;
    }
    if (!written.notice.empty()) {
        showMessage(this, fromCore(written.notice));
    }
    m_saveGame = std::move(collected);
    // The boxes keep what was typed, and that is now what is saved.
    rememberShownTexts();
    return true;
}

} // namespace karben
