// The Load event: with the item table the window opens in its design state,
// without it a message is shown and the window never is.

#include "EditorTest.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace karben::test {
namespace {

class StartupTest : public EditorTest {};

TEST_F(StartupTest, WithItemTableShowsOnlyTheMenu)
{
    startEditor();
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_TRUE(m_editor->isVisible());
    EXPECT_EQ(title(), QStringLiteral("카르벤 에디터 by 하랑소"));

    // Every direct child of the client area starts hidden.
    const QWidget* client = m_editor->centralWidget();
    int children = 0;
    for (const QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_FALSE(child->isVisibleTo(client)) << child->objectName().toStdString();
        ++children;
    }
    EXPECT_EQ(children, 10); // five panels, the item panel, money caption and box, two buttons

    // Row 0's list holds "0" to "135" and selects nothing; its boxes keep
    // their design texts.
    auto* list = control<QComboBox>(QStringLiteral("cboItem(0)"));
    ASSERT_EQ(list->count(), 136);
    for (int id = 0; id < 136; ++id) {
        ASSERT_EQ(list->itemText(id), QString::number(id));
    }
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(box(QStringLiteral("txtItemName(0)"))->text(), QStringLiteral("Text2"));
    EXPECT_EQ(box(QStringLiteral("txtItemAmount(0)"))->text(), QStringLiteral("Text3"));
    EXPECT_TRUE(box(QStringLiteral("Text1"))->text().isEmpty());
    for (int panel = 0; panel < 5; ++panel) {
        EXPECT_EQ(control<QGroupBox>(QStringLiteral("Frame1(%1)").arg(panel))->title(), QStringLiteral("캐릭터 1"));
    }
    EXPECT_EQ(m_editor->currentFile(), "");
    EXPECT_EQ(m_editor->previousItemCount(), 0);
}

TEST_F(StartupTest, TabGoesNowhereBeforeALoad)
{
    startEditor();
    m_editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_editor.get()));
    for (int press = 0; press < 5; ++press) {
        QTest::keyClick(m_editor.get(), Qt::Key_Tab);
        const QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused == nullptr || focused == m_editor.get()) << focused->objectName().toStdString();
    }
}

struct MissingTableCase {
    const char* label;
    bool folderInstead; // a folder of the table's name counts as missing
};

void PrintTo(const MissingTableCase& missing, std::ostream* out)
{
    *out << missing.label;
}

class MissingItemTableTest : public EditorTest, public ::testing::WithParamInterface<MissingTableCase> {};

TEST_P(MissingItemTableTest, ShowsTheMessageAndNeverTheWindow)
{
    if (GetParam().folderInstead) {
        std::filesystem::create_directories(m_dir.path() / "data" / "item.itm");
    }
    answerNextDialog({}); // the game folder is asked for, and the player cancels
    startEditor(false);
    const std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("data\\item.itm not found!!"));
    EXPECT_EQ(messages[0].title, QStringLiteral("카르벤 에디터"));
    EXPECT_FALSE(m_editor->isVisible());
    // Never shown: the window system was never asked for a window.
    EXPECT_EQ(m_editor->windowHandle(), nullptr);
}

// The real box this time: shown before the window ever is, it must still be
// centred on the screen like the window, not put in its corner.
TEST_F(StartupTest, TheMissingTableMessageIsCentredOnTheScreen)
{
    const MessageSink caught = setMessageSink({});
    QRect shownAt;
    QString shownText;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        shownAt = box->frameGeometry();
        if (const auto* message = qobject_cast<QMessageBox*>(box)) {
            shownText = message->text();
        }
        box->close();
    });
    answerNextDialog({});
    startEditor(false);
    (void)setMessageSink(caught);

    EXPECT_EQ(shownText, QStringLiteral("data\\item.itm not found!!"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((shownAt.center() - screen.center()).manhattanLength(), 4)
        << shownAt.x() << "," << shownAt.y() << " " << shownAt.width() << "x" << shownAt.height();
    EXPECT_FALSE(m_editor->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Startup, MissingItemTableTest,
                         ::testing::Values(MissingTableCase{"Missing", false}, MissingTableCase{"Folder", true}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace karben::test
