#include "editor/commands/WindowCommands.h"

#include "editor/commands/MenuEntryAccessible.h"
#include "editor/form/DesignLayout.h"
#include "editor/form/FormLayer.h"
#include "editor/form/WindowStyle.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>

namespace karben {

WindowCommands::WindowCommands(QMainWindow* window) : QObject(window)
{
    m_mnuOpen = window->menuBar()->addMenu(QStringLiteral("파일 열기"));
    m_mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
    for (int index = 0; index < controls::kSlotCount; ++index) {
        QAction* entry = m_mnuOpen->addAction(QStringLiteral("%1번 세이브파일 열기").arg(index + 1));
        // Ctrl+1 to Ctrl+6, shown beside the entries; the captions stay.
        entry->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + index)));
        entry->setObjectName(form::elementName(QStringLiteral("mnuOpenFile"), index));
        m_mnuOpenFile[static_cast<std::size_t>(index)] = entry;
        describeByToolTip(entry);
        connect(entry, &QAction::triggered, this, [this, index] { emit slotChosen(index); });
    }
    // What each slot holds, read as the menu opens.
    m_mnuOpen->setToolTipsVisible(true);
    connect(m_mnuOpen, &QMenu::aboutToShow, this, &WindowCommands::showSlotPreviews);
    // Qt shows them on mouse hover only; an entry reached with the arrow
    // keys gets the same tip, and none stays once the menu is gone. Qt
    // takes a tip down whenever the focus moves, which the opening menu
    // does a few times (window, menu bar, menu, style): while it is open,
    // each such move puts the tip back.
    connect(m_mnuOpen, &QMenu::hovered, this, &WindowCommands::showPreviewBeside);
    connect(m_mnuOpen, &QMenu::aboutToShow, this, [this] { qApp->installEventFilter(this); });
    connect(m_mnuOpen, &QMenu::aboutToHide, this, [this] {
        qApp->removeEventFilter(this);
        QToolTip::hideText();
    });
    // Saves kept anywhere, and another game folder for the six slots.
    m_mnuOpen->addSeparator();
    QAction* other = m_mnuOpen->addAction(QStringLiteral("다른 세이브 파일 열기…"));
    other->setObjectName(QStringLiteral("mnuOpenOther"));
    other->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(other, &QAction::triggered, this, &WindowCommands::openOtherChosen);
    QAction* folder = m_mnuOpen->addAction(QStringLiteral("게임 폴더 바꾸기…"));
    folder->setObjectName(QStringLiteral("mnuGameFolder"));
    connect(folder, &QAction::triggered, this, &WindowCommands::gameFolderChosen);
    // The open save's versions, kept before each write over it.
    m_mnuRestoreVersion = m_mnuOpen->addAction(QStringLiteral("이전 버전으로 되돌리기…"));
    m_mnuRestoreVersion->setObjectName(QStringLiteral("mnuRestoreVersion"));
    m_mnuRestoreVersion->setEnabled(false);
    connect(m_mnuRestoreVersion, &QAction::triggered, this, &WindowCommands::restoreVersionChosen);
    connect(m_mnuOpen, &QMenu::aboutToShow, this, &WindowCommands::refreshRestoreEntry);
    // F10 opens the menu, as Alt does.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), window);
    connect(menuKey, &QShortcut::activated, this,
            [this, window] { window->menuBar()->setActiveAction(m_mnuOpen->menuAction()); });
}

void WindowCommands::setRestorable(std::function<bool()> restorable)
{
    m_restorable = std::move(restorable);
    refreshRestoreEntry();
}

void WindowCommands::refreshRestoreEntry()
{
    m_mnuRestoreVersion->setEnabled(m_restorable && m_restorable());
}

void WindowCommands::addButtons(QWidget* client)
{
    const QFont large = form::gulimFont(design::kLargePoints, false);

    m_command1 = new QPushButton(QStringLiteral("다시 읽기"), client);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setFont(large);
    m_command1->setAutoDefault(false);
    m_command1->setShortcut(QKeySequence(Qt::Key_F5));
    m_command1->installEventFilter(this);
    form::setTwipsRect(m_command1, design::kRereadButton);
    m_command1->hide();
    connect(m_command1, &QPushButton::clicked, this, &WindowCommands::rereadClicked);

    m_command2 = new QPushButton(QStringLiteral("저장"), client);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command2->setFont(form::gulimFont(design::kLargePoints, true));
    m_command2->setAutoDefault(false);
    // A coloured button: the classic raised face in its own colour, with its
    // bold font. Native styles ignore a button's palette, so it is drawn by
    // the classic style on every platform.
    auto* classic = new WindowStyle(QStringLiteral("Windows"));
    classic->setParent(m_command2);
    m_command2->setStyle(classic);
    QPalette face = m_command2->palette();
    face.setColor(QPalette::Button, QColor(255, 192, 192));
    m_command2->setPalette(face);
    m_command2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_command2->installEventFilter(this);
    form::setTwipsRect(m_command2, design::kSaveButton);
    m_command2->hide();
    connect(m_command2, &QPushButton::clicked, this, &WindowCommands::saveClicked);
}

void WindowCommands::showButtons()
{
    m_command1->show();
    m_command2->show();
}

bool WindowCommands::eventFilter(QObject* watched, QEvent* event)
{
    // Not the buttons' toolTip property: Qt would make it their accessible
    // description, which stays as it was (the window's own names the keys).
    if (event->type() == QEvent::ToolTip && (watched == m_command1 || watched == m_command2)) {
        const QString tip = watched == m_command1 ? QStringLiteral("파일의 값을 다시 불러옵니다 (F5)")
                                                  : QStringLiteral("고친 값을 이 파일에 씁니다 (Ctrl+S)");
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, static_cast<QWidget*>(watched));
        return true;
    }
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (m_mnuOpen->isVisible()) {
            keepPreviewShown();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowCommands::keepPreviewShown()
{
    // After the move that took it down, once per turn of the event loop.
    if (m_previewPending) {
        return;
    }
    m_previewPending = true;
    QTimer::singleShot(0, this, [this] {
        m_previewPending = false;
        if (m_mnuOpen->isVisible() && m_mnuOpen->activeAction() != nullptr) {
            showPreviewBeside(m_mnuOpen->activeAction());
        }
    });
}

std::vector<QWidget*> WindowCommands::tabStops() const
{
    return {m_command1, m_command2};
}

} // namespace karben
