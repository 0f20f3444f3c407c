// The window's commands alone: each menu entry and button reports its own
// choice, and the buttons wait hidden until a load.

#include "editor/commands/WindowCommands.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace karben::test {
namespace {

// Builds the window commands on a bare main window, without the editor, and checks them from
// outside: widgets and actions are looked up by object name, triggered or hovered, and the results
// read from signal spies or the tool tip. Both tests need the same setup order, with the buttons
// added to the central widget, the window shown, and showButtons() called before the buttons can
// be used.
TEST(WindowCommandsTest, EachEntryAndButtonReportsItsChoice)
{
    QMainWindow window;
    auto* const client = new QWidget(&window);
    window.setCentralWidget(client);
    // Declared after the window so that it is destroyed first, while its parent still exists.
    WindowCommands commands(&window);
    commands.addButtons(client);
    // A child of a hidden window is never visible, so without this the hidden-button checks below
    // would pass for the wrong reason.
    window.show();

    QSignalSpy slot(&commands, &WindowCommands::slotChosen);
    QSignalSpy other(&commands, &WindowCommands::openOtherChosen);
    QSignalSpy folder(&commands, &WindowCommands::gameFolderChosen);
    QSignalSpy reread(&commands, &WindowCommands::rereadClicked);
    QSignalSpy save(&commands, &WindowCommands::saveClicked);

    // The first and last of the six slot entries. The signal carries the zero-based index, so the
    // last one reports 5, and no entry 6 may exist.
    for (const int index : {0, 5}) {
        window.findChild<QAction*>(QStringLiteral("mnuOpenFile(%1)").arg(index))->trigger();
    }
    ASSERT_EQ(slot.count(), 2);
    EXPECT_EQ(slot.at(0).at(0).toInt(), 0);
    EXPECT_EQ(slot.at(1).at(0).toInt(), 5);
    EXPECT_EQ(window.findChild<QAction*>(QStringLiteral("mnuOpenFile(6)")), nullptr);
    window.findChild<QAction*>(QStringLiteral("mnuOpenOther"))->trigger();
    window.findChild<QAction*>(QStringLiteral("mnuGameFolder"))->trigger();
    EXPECT_EQ(other.count(), 1);
    EXPECT_EQ(folder.count(), 1);

    auto* const command1 = window.findChild<QPushButton*>(QStringLiteral("Command1"));
    auto* const command2 = window.findChild<QPushButton*>(QStringLiteral("Command2"));
    EXPECT_FALSE(command1->isVisible());
    EXPECT_FALSE(command2->isVisible());
    commands.showButtons();
    EXPECT_TRUE(command1->isVisible());
    EXPECT_TRUE(command2->isVisible());
    // The uneven clicks, one against two, would expose signals wired to the wrong button.
    command1->click();
    command2->click();
    command2->click();
    EXPECT_EQ(reread.count(), 1);
    EXPECT_EQ(save.count(), 2);
    // Still the two from the start: neither the other entries nor the buttons report a slot.
    EXPECT_EQ(slot.count(), 2);
}

// The buttons' tool tips name their shortcuts; what a screen reader gets
// as their description stays as it was.
TEST(WindowCommandsTest, TheButtonsToolTipsNameTheirShortcuts)
{
    QMainWindow window;
    auto* const client = new QWidget(&window);
    window.setCentralWidget(client);
    WindowCommands commands(&window);
    commands.addButtons(client);
    window.show();
    commands.showButtons();

    const struct {
        const char* button;
        QString tip;
    } cases[] = {
        {"Command1", QStringLiteral("파일의 값을 다시 불러옵니다 (F5)")},
        {"Command2", QStringLiteral("고친 값을 이 파일에 씁니다 (Ctrl+S)")},
    };
    for (const auto& c : cases) {
        auto* const button = window.findChild<QPushButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        const QPoint middle = button->rect().center();
        // Sending the help event directly asks for the tip without moving the pointer or waiting
        // out the hover delay.
        QHelpEvent hover(QEvent::ToolTip, middle, button->mapToGlobal(middle));
        QApplication::sendEvent(button, &hover);
        // A tip may fade in.
        EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000)) << c.button;
        EXPECT_EQ(QToolTip::text(), c.tip) << c.button;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        // Qt can fall back on a widget's toolTip() when it has no accessible description, so a tip
        // set that way could turn up here.
        EXPECT_EQ(accessible->text(QAccessible::Description), QString()) << c.button;
        // The wait above only asks whether some tip is visible, not whose, so this button's tip is
        // dismissed before the next round.
        QToolTip::hideText();
    }
}

} // namespace
} // namespace karben::test
