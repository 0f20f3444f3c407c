#include "editor/KarbenEditor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>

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
    watchForEdits();
    watchForDrops();
}

KarbenEditor::~KarbenEditor() = default;

} // namespace karben
