#include "editor/KarbenEditor.h"
#include "editor/Translation.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("karben-editor"));
    karben::installQtTranslation(app);

    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/karben-32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icons/karben-16.png"), QSize(16, 16));
    QApplication::setWindowIcon(icon);

    // The window is the start object: its Load event decides whether it is
    // ever shown.
    karben::KarbenEditor editor;
    if (!editor.runLoad()) {
        return 1;
    }
    editor.show();
    return QApplication::exec();
}
