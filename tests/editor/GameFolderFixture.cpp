/*
 * Builds item tables, saves and raw settings for a test and reads back what the window made of
 * them. Tables, saves and snapshots live under the test's own folder while the settings are kept
 * elsewhere, so two snapshots can be compared without remembered folders counting as a change.
 */
#include "GameFolderFixture.h"

#include "editor/RememberedFolder.h"

#include <QDir>
#include <QFile>

namespace karben::test {

namespace fs = std::filesystem;

void GameFolderFixture::writeTable(const fs::path& folder, const std::vector<NamedItem>& names) const
{
    m_dir.writeFile(folder / "data" / "item.itm", BuildItemTable(names));
}

void GameFolderFixture::writeSaveAt(const fs::path& relative, int itemId) const
{
    m_dir.writeFile(relative, BuildSaveFile(MakeContents({{itemId, 1}})).bytes);
}

QString GameFolderFixture::pathOf(const fs::path& relative) const
{
    return QDir::cleanPath(QString::fromStdString((m_dir.path() / relative).string()));
}

void GameFolderFixture::rememberFolder(const QString& folder)
{
    rememberGameFolder(folder);
}

QString GameFolderFixture::rememberedFolder()
{
    return rememberedGameFolder();
}

void GameFolderFixture::writeSettingsBytes(const QByteArray& bytes) const
{
    const QString file = settingsFile();
    // QFile creates a missing file but not a missing folder, so the folder comes first. A failed
    // ASSERT_ leaves only this function; the calling test runs on.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(bytes), bytes.size());
}

void GameFolderFixture::expectNoMessages()
{
    for (const CaughtMessage& message : takeMessages()) {
        ADD_FAILURE() << "message: " << message.text.toStdString();
    }
}

QString GameFolderFixture::itemName(int row) const
{
    return box(QStringLiteral("txtItemName(%1)").arg(row))->text();
}

GameFolderFixture::Snapshot GameFolderFixture::snapshot() const
{
    Snapshot files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_dir.path())) {
        if (entry.is_regular_file()) {
            // Keys are relative to the test's folder, so a test can look a file up by the same
            // path it wrote it with.
            const fs::path relative = fs::relative(entry.path(), m_dir.path());
            files[relative.string()] = m_dir.readFile(relative);
        }
    }
    return files;
}

} // namespace karben::test
