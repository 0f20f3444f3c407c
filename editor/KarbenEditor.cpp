#include "editor/KarbenEditor.h"

#include "editor/commands/SaveDrop.h"

namespace karben {

namespace {

// A fixed border with a title bar, the window menu and the close button, but
// neither minimize nor maximize.
// On Windows a fixed size alone still gets a sizing frame.
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

} // namespace

KarbenEditor::KarbenEditor(QWidget* parent) : QMainWindow(parent, kWindowFlags)
{
    createLayout();
    new SaveDropFilter(this, [this](const QList<QUrl>& urls) {
        if (const QString path = droppedSave(this, urls); !path.isEmpty()) {
            openSaveFile(path);
        }
    });
}

KarbenEditor::~KarbenEditor() = default;

} // namespace karben
