// Where the game's files are: the game folder (the current folder, so the
// six slots and the item table keep their game names), the folder of the
// last start, and saves opened by their path from anywhere, by the menu or
// by a drop.

#include "editor/CommandLine.h"
#include "editor/KarbenEditor.h"
#include "editor/commands/PathDialogs.h"
#include "editor/commands/RememberedFolder.h"
#include "editor/commands/SaveDrop.h"
#include "editor/messages/Messages.h"
#include "editor/messages/Particles.h"
#include "fileio/FileExists.h"
#include "fileio/GamePath.h"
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

} // namespace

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

bool KarbenEditor::enterGameFolder()
{
    if (!m_gameFolderNamed) {
        const QString remembered = rememberedGameFolder();
        if (!remembered.isEmpty() && holdsItemTable(remembered) && QDir::setCurrent(remembered)) {
            return true;
        }
    }
    // The game's own words only where there is no such file at all; a
    // folder or a broken link in its place gets the file layer's reason.
    const Status why = WhyNotAFile(kItemTableName);
    showMessage(this, why ? QStringLiteral("data\\item.itm not found!!") : QString::fromStdString(why.message));
    for (;;) {
        const QString folder = askForPath(this, PathDialog::GameFolder, QDir::currentPath());
        if (folder.isEmpty()) {
            return false;
        }
        if (!holdsItemTable(folder)) {
            showNotAGameFolder(folder);
        } else if (!QDir::setCurrent(folder)) {
            showMessage(this, QStringLiteral("게임 폴더로 들어갈 수 없습니다: %1").arg(shownPath(folder)));
        } else {
            return true;
        }
    }
}

void KarbenEditor::showNotAGameFolder(const QString& folder)
{
    showMessage(this,
                QStringLiteral("%1 게임 폴더가 아닙니다: %2 없습니다.")
                    .arg(withParticle(shownPath(folder), Particle::TopicEunNeun),
                         withParticle(shownPath(folder) + QDir::separator() + QString::fromUtf8(kItemTableName),
                                      Particle::SubjectIga)));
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
        showNotAGameFolder(folder);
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
    WindowQuestions asked = questions();
    if (m_document.open(open, asked, SaveDocument::IfEdited::Drop)) {
        showLoadedSave();
    }
}

void KarbenEditor::watchForDrops()
{
    new SaveDropFilter(this, [this](const QList<QUrl>& urls) { onSaveDropped(urls); });
}

void KarbenEditor::onSaveDropped(const QList<QUrl>& urls)
{
    if (urls.size() != 1) {
        showMessage(
            this,
            QStringLiteral("세이브 파일은 한 번에 하나만 열 수 있습니다. 놓은 것이 %1개입니다.").arg(urls.size()));
        return;
    }
    const QUrl& url = urls.front();
    if (!url.isLocalFile()) {
        showMessage(this, QStringLiteral("이 컴퓨터의 파일이 아니어서 열 수 없습니다: %1").arg(url.toDisplayString()));
        return;
    }
    const QString path = url.toLocalFile();
    if (QFileInfo(path).isDir()) {
        showMessage(this,
                    QStringLiteral("%1 폴더입니다. 세이브 파일을 하나 놓으세요. 게임 폴더는 '게임 폴더 바꾸기…'로 "
                                   "바꿉니다.")
                        .arg(withParticle(shownPath(path), Particle::TopicEunNeun)));
        return;
    }
    openSaveFile(path);
}

} // namespace karben
