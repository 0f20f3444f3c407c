// The start, and where the game's files are: the game folder (the current folder, so the
// six slots and the item table keep their game names), the folder of the
// last start, and saves opened by their path from anywhere, by the menu or
// by a drop.

#include "console/Console.h"
#include "editor/CommandLine.h"
#include "editor/KarbenEditor.h"
#include "editor/commands/PathDialogs.h"
#include "editor/commands/RememberedFolder.h"
#include "editor/form/FormLayer.h"
#include "editor/items/ItemList.h"
#include "editor/messages/Messages.h"
#include "editor/messages/Particles.h"
#include "fileio/FileExists.h"
#include "fileio/GamePath.h"
#include "fileio/Journal.h"
#include "fileio/VirtualStore.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <string>

namespace karben {

namespace {

std::string corePath(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

// For the core's paths: UTF-8 is how it reads a char string on every system.
std::filesystem::path fsPath(const QString& path)
{
    return PathFromUtf8(corePath(path));
}

// The table's name is the game's ("data\item.itm"), matched in the folder as
// game names are; the path found is absolute, so it is opened as it is.
std::string itemTableIn(const QString& folder)
{
    const std::filesystem::path base = fsPath(folder);
    const std::optional<std::filesystem::path> table = ResolveGamePathIn(base, kItemTableName);
    return PathToUtf8(table ? *table : base / "data" / "item.itm");
}

bool holdsItemTable(const QString& folder)
{
    return FileExists(GameFileInUse(itemTableIn(folder)));
}

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void showNotAGameFolder(QWidget* window, const QString& folder)
{
    showMessage(window,
                QStringLiteral("%1 게임 폴더가 아닙니다: %2 없습니다.")
                    .arg(withParticle(shownPath(folder), Particle::TopicEunNeun),
                         withParticle(shownPath(folder) + QDir::separator() + QString::fromUtf8(kItemTableName),
                                      Particle::SubjectIga)));
}

bool enterGameFolder(QWidget* window, bool folderNamed)
{
    if (!folderNamed) {
        const QString remembered = rememberedGameFolder();
        if (!remembered.isEmpty() && holdsItemTable(remembered) && QDir::setCurrent(remembered)) {
            return true;
        }
    }
    // The game's own words only where there is no such file at all; a
    // folder or a broken link in its place gets the file layer's reason.
    const Status why = WhyNotAFile(kItemTableName);
    showMessage(window, why ? QStringLiteral("data\\item.itm not found!!") : QString::fromStdString(why.message));
    for (;;) {
        const QString folder = askForPath(window, PathDialog::GameFolder, QDir::currentPath());
        if (folder.isEmpty()) {
            return false;
        }
        if (!holdsItemTable(folder)) {
            showNotAGameFolder(window, folder);
        } else if (!QDir::setCurrent(folder)) {
            showMessage(window, QStringLiteral("게임 폴더로 들어갈 수 없습니다: %1").arg(shownPath(folder)));
        } else {
            return true;
        }
    }
}

void warnIfNoHangulFont(QWidget* window)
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
    showMessage(window, text, QStringLiteral("Karben editor"));
}

} // namespace

bool KarbenEditor::runLoad()
{
    warnIfNoHangulFont(this);
    // A save killed last time is undone before anything is read.
    for (const std::string& notice : ApplyEveryJournal()) {
        showMessage(this, QString::fromStdString(notice));
    }
    if (!FileExists(GameFileInUse(kItemTableName)) && !enterGameFolder(this, m_gameFolderNamed)) {
        return false;
    }
    if (const Status loaded = m_document.loadGameTable(); !loaded) {
        showMessage(this, QString::fromStdString(loaded.message));
        return false;
    }
    rememberGameFolder(QDir::currentPath());

    m_items->fillIdList();
    return true;
}

bool KarbenEditor::start(const CommandLine& commandLine)
{
    // A folder named on the command line is what the player wants; only a
    // start without one falls back on the folder of the last start.
    m_gameFolderNamed = commandLine.saveFile.isEmpty() && !commandLine.gameFolder.isEmpty();
    if (!runLoad()) {
        return false;
    }
    show();
    if (!commandLine.saveFile.isEmpty()) {
        openSaveFile(commandLine.saveFile);
    }
    return true;
}

void KarbenEditor::openSaveFile(const QString& path)
{
    openFile(corePath(QFileInfo(path).absoluteFilePath()));
}

void KarbenEditor::onOpenOther()
{
    if (!mayRunCommand()) {
        return;
    }
    const QString path = askForPath(this, PathDialog::SaveFile, QDir::currentPath());
    if (!path.isEmpty()) {
        openSaveFile(path);
    }
}

void KarbenEditor::onChangeGameFolder()
{
    if (!mayRunCommand()) {
        return;
    }
    const QString folder = askForPath(this, PathDialog::GameFolder, QDir::currentPath());
    if (folder.isEmpty()) {
        return;
    }
    if (!holdsItemTable(folder)) {
        showNotAGameFolder(this, folder);
        return;
    }
    ItemCatalogue table;
    if (const Status loaded = LoadItemCatalogue(table, fsPath(folder)); !loaded) {
        showMessage(this, QString::fromStdString(loaded.message));
        return;
    }
    if (!mayDropEdits()) {
        return;
    }
    // The open save stays open, named by its path now that the slots mean
    // another folder; it is read again, so dropped edits go and its names
    // come from the table that now applies.
    const std::string& current = m_document.file();
    const std::string open =
        current.empty() ? std::string() : corePath(QFileInfo(QString::fromStdString(current)).absoluteFilePath());
    if (!QDir::setCurrent(folder)) {
        showMessage(this, QStringLiteral("게임 폴더로 들어갈 수 없습니다: %1").arg(shownPath(folder)));
        return;
    }
    m_document.useGameTable(table);
    rememberGameFolder(QDir::currentPath());
    if (open.empty()) {
        return;
    }
    m_document.nameFile(open);
    if (m_document.open(open, m_questions, SaveDocument::IfEdited::Drop)) {
        showLoadedSave();
    }
}

} // namespace karben
