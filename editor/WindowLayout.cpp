// The window as it stands before any load: its parts put together in the
// order their controls were designed, the Tab order across them, and the
// fixed frame.

#include "editor/KarbenEditor.h"

#include "editor/characters/CharacterPanel.h"
#include "editor/characters/MoneyBox.h"
#include "editor/commands/WindowCommands.h"
#include "editor/form/DesignLayout.h"
#include "editor/form/FormControls.h"
#include "editor/form/WindowStyle.h"
#include "editor/items/ItemList.h"
#include "savedata/SaveVersions.h"

#include <QLayout>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace karben {

namespace {

// Money box, the two buttons, the stat boxes panel by panel, then the item
// list: each part's stops in the order of `parts`, the buttons after the
// first (the money box). Frames, labels and the picture boxes take no focus.
std::vector<QWidget*> designTabOrder(const std::vector<SavePart*>& parts, const std::vector<QWidget*>& buttons)
{
    std::vector<QWidget*> order;
    for (const SavePart* part : parts) {
        const std::vector<QWidget*> stops = part->tabStops();
        order.insert(order.end(), stops.begin(), stops.end());
        if (part == parts.front()) {
            order.insert(order.end(), buttons.begin(), buttons.end());
        }
    }
    return order;
}

// Centres `window`, frame included, on its screen; the frame it was centred
// with, none when it has no screen.
std::optional<QMargins> centreOnScreen(QWidget& window)
{
    const QScreen* shown = window.screen();
    if (shown == nullptr) {
        return std::nullopt;
    }
    const QWindow* handle = window.windowHandle();
    const QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
    // The position of a window is that of its frame.
    window.move(CentredFrameTopLeft(shown->availableGeometry(), window.size(), frame));
    return frame;
}

} // namespace

void KarbenEditor::createLayout()
{
    // Fonts that name 굴림 must find its substitutes, so these come first.
    form::installFontSubstitutes();
    WindowStyle::install();
    setObjectName(QStringLiteral("KarbenEditor"));
    setWindowTitle(QString::fromUtf8(design::kTitle));
    // Before a slot is opened the window holds only its menu.
    setAccessibleDescription(QStringLiteral("'파일 열기' 메뉴에서 세이브 파일을 여세요."));
    setFont(form::gulimFont(design::kDefaultPoints, false));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(design::kClientWidth, design::kClientHeight);
    setCentralWidget(client);

    // In the order of the design: it is the order of the controls on the
    // client and of the focus chain before the Tab order is set.
    m_commands = new WindowCommands(this);
    for (int panel = 0; panel < controls::kPanelCount; ++panel) {
        m_panels[static_cast<std::size_t>(panel)] = new CharacterPanel(panel, client);
    }
    m_items = new ItemList(client, m_document.game(), m_document.itemTable());
    m_money = new MoneyBox(client);
    // The order a save's values are taken in, and the Tab order but for the
    // buttons after the money box.
    m_parts = {m_money};
    m_parts.insert(m_parts.end(), m_panels.begin(), m_panels.end());
    m_parts.push_back(m_items);
    m_commands->addButtons(client);
    form::chainTabOrder(designTabOrder(m_parts, m_commands->tabStops()));
    // After the last item row Tab goes round to the money box.
    m_items->setStopAfterList(m_money->tabStop());

    connect(m_commands, &WindowCommands::slotChosen, this, &KarbenEditor::onOpenSlot);
    connect(m_commands, &WindowCommands::openOtherChosen, this, &KarbenEditor::onOpenOther);
    connect(m_commands, &WindowCommands::gameFolderChosen, this, &KarbenEditor::onChangeGameFolder);
    connect(m_commands, &WindowCommands::rereadClicked, this, &KarbenEditor::onReread);
    connect(m_commands, &WindowCommands::saveClicked, this, &KarbenEditor::onSave);
    connect(m_commands, &WindowCommands::restoreVersionChosen, this, &KarbenEditor::onRestoreVersion);
    m_commands->setRestorable([this] {
        Status listed;
        return !m_document.file().empty() && !VersionsOfSave(m_document.file(), listed).empty();
    });
    // Every change of a box's text, not only typing, and every edit of the
    // item rows, retitles the window.
    for (SavePart* part : m_parts) {
        connect(part, &SavePart::edited, this, &KarbenEditor::showTitle);
    }

    // Fixed border: the client area plus the menu bar, nothing to resize.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

bool KarbenEditor::focusNextPrevChild(bool next)
{
    if (m_items->tabFrom(focusWidget(), next)) {
        return true;
    }
    return QMainWindow::focusNextPrevChild(next);
}

QPoint CentredFrameTopLeft(const QRect& available, const QSize& client, const QMargins& frame)
{
    const QSize outer = client.grownBy(frame);
    QPoint topLeft(available.left() + (available.width() - outer.width()) / 2,
                   available.top() + (available.height() - outer.height()) / 2);
    // A window larger than the screen keeps its title bar and menu on it.
    topLeft.setX(std::max(topLeft.x(), available.left()));
    topLeft.setY(std::max(topLeft.y(), available.top()));
    return topLeft;
}

void KarbenEditor::showEvent(QShowEvent* event)
{
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        m_centredFrame = centreOnScreen(*this).value_or(m_centredFrame);
    }
    QMainWindow::showEvent(event);
}

void KarbenEditor::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // A window manager adds its frame (the title bar) after the window is
    // first shown: centred once more with it.
    if (m_placed && !m_centredWithFrame && windowHandle() != nullptr &&
        windowHandle()->frameMargins() != m_centredFrame) {
        m_centredWithFrame = true;
        m_centredFrame = centreOnScreen(*this).value_or(m_centredFrame);
    }
}

void KarbenEditor::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The system or another program sizing the native window (Windows
    // sizes a window without a sizing frame when asked): back to the fixed
    // size, once the request is done.
    if (isVisible() && minimumSize() == maximumSize() && event->size() != minimumSize()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (size() != minimumSize()) {
                    resize(minimumSize());
                }
            },
            Qt::QueuedConnection);
    }
}

void KarbenEditor::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Nothing sizes the window: a maximize or full-screen request (Win+Up,
    // a snap, a window manager's key) is taken back.
    if (event->type() == QEvent::WindowStateChange &&
        (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0) {
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    }
}

} // namespace karben
