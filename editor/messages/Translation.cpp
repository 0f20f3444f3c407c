#include "editor/messages/Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace karben {

QTranslator* installQtTranslation(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    // The system's copy first; the one built into the program where there is
    // none (Windows, or a system without Qt's translations).
    const bool loaded = translator->load(korean, QStringLiteral("qtbase"), QStringLiteral("_"),
                                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        translator->load(korean, QStringLiteral("qtbase"), QStringLiteral("_"), QStringLiteral(":/translations"));
    if (!loaded || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace karben
