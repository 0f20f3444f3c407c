#include "editor/RememberedFolder.h"

#include <QSettings>
#include <QVariant>

namespace karben {

namespace {

constexpr char kGameFolderKey[] = "GameFolder";

// Never the registry: the same INI file on every system.
QSettings openSettings()
{
    return {QSettings::IniFormat, QSettings::UserScope, QStringLiteral("karben-editor"),
            QStringLiteral("karben-editor")};
}

} // namespace

QString rememberedGameFolder()
{
    const QSettings settings = openSettings();
    if (settings.status() != QSettings::NoError) {
        return {};
    }
    const QVariant value = settings.value(QString::fromUtf8(kGameFolderKey));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

void rememberGameFolder(const QString& folder)
{
    QSettings settings = openSettings();
    // A file that could not be read is not written over either.
    if (settings.status() != QSettings::NoError) {
        return;
    }
    if (settings.value(QString::fromUtf8(kGameFolderKey)).toString() == folder) {
        return;
    }
    settings.setValue(QString::fromUtf8(kGameFolderKey), folder);
    settings.sync();
}

} // namespace karben
