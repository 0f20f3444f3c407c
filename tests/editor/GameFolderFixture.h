#pragma once

// Game folders, saves and settings laid out under the test's folder, for the
// cases where the game is not (only) in the current folder.

#include "EditorTest.h"

#include <QAction>
#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace karben::test {

class GameFolderFixture : public EditorTest {
protected:
    // `folder` is relative to the test's folder ("" for the folder itself).
    void writeTable(const std::filesystem::path& folder, const std::vector<NamedItem>& names) const;
    // A save with one item of id `itemId` (amount 1) and money 0.
    void writeSaveAt(const std::filesystem::path& relative, int itemId) const;
    // The absolute path of `relative`, as the program is given it.
    [[nodiscard]] QString pathOf(const std::filesystem::path& relative) const;

    static void rememberFolder(const QString& folder);
    [[nodiscard]] static QString rememberedFolder();
    void writeSettingsBytes(const QByteArray& bytes) const;

    // Takes the messages caught so far; each one fails the test, by its text.
    void expectNoMessages();

    // The name box of item row `row`.
    [[nodiscard]] QString itemName(int row) const;
    [[nodiscard]] QAction* menuEntry(const QString& name) const { return control<QAction>(name); }

    // Every file under the test's folder with its bytes: nothing but the
    // settings (kept elsewhere) may change.
    using Snapshot = std::map<std::string, Bytes>;
    [[nodiscard]] Snapshot snapshot() const;
};

} // namespace karben::test
