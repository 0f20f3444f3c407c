// Qt's own texts in Korean, from the system's translations or the copy built
// into the program.

#include "editor/messages/Translation.h"
#include "EditorTest.h"

#include <QApplication>
#include <QFile>
#include <QTranslator>

namespace karben::test {
namespace {

TEST(TranslationTest, QtsOwnTextsSpeakKorean)
{
    // The copy in the program, for systems without Qt's translations.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/translations/qtbase_ko.qm")));

    QTranslator* translator = installQtTranslation(*qApp);
    ASSERT_NE(translator, nullptr);
    const QString undo = QCoreApplication::translate("QLineEdit", "&Undo");
    const QString ok = QCoreApplication::translate("QPlatformTheme", "OK");
    QCoreApplication::removeTranslator(translator);
    delete translator;

    EXPECT_NE(undo, QStringLiteral("&Undo"));
    EXPECT_NE(ok, QStringLiteral("OK"));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Undo"));
}

} // namespace
} // namespace karben::test
