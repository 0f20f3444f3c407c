// The window's commands alone: each menu entry and button reports its own
// choice, and the buttons wait hidden until a load.

#include "editor/commands/WindowCommands.h"

#include <QAction>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace karben::test {
namespace {

// Drives the commands as a user would, triggering menu actions and clicking buttons found by
// object name, and counts the resulting signals with spies. The window is shown before visibility
// is checked, because a child of a hidden window reports itself invisible whatever its own state.
// The spies are attached before the first trigger, since they record only later emissions.
TEST(WindowCommandsTest, EachEntryAndButtonReportsItsChoice)
{
    QMainWindow window;
    auto* const client = new QWidget(&window);
    window.setCentralWidget(client);
    WindowCommands commands(&window);
    commands.addButtons(client);
    window.show();

    QSignalSpy slot(&commands, &WindowCommands::slotChosen);
    QSignalSpy other(&commands, &WindowCommands::openOtherChosen);
    QSignalSpy folder(&commands, &WindowCommands::gameFolderChosen);
    QSignalSpy reread(&commands, &WindowCommands::rereadClicked);
    QSignalSpy save(&commands, &WindowCommands::saveClicked);

    // 0 and 5 are the ends of the range: the lookup of entry 6 below must find nothing.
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
    command1->click();
    command2->click();
    // The second click makes the counts differ, 1 against 2, so swapped signals would fail.
    command2->click();
    EXPECT_EQ(reread.count(), 1);
    EXPECT_EQ(save.count(), 2);
    // Still the two from the loop: nothing triggered since chose a slot.
    EXPECT_EQ(slot.count(), 2);
}

} // namespace
} // namespace karben::test
