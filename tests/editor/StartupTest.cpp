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

#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <unistd.h>
#endif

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

TEST_F(StartupTest, AMissingTableShowsTheMessageAndNeverTheWindow)
{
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

// Something in the table's place that cannot be read is not missing: the
// message names the file and says why, and the window is never shown.
enum class Unreadable { Folder, BrokenLink, NoPermission };

struct UnreadableTableCase {
    const char* label;
    Unreadable kind;
    const char* reason;
};

void PrintTo(const UnreadableTableCase& unreadable, std::ostream* out)
{
    *out << unreadable.label;
}

// For a test run by root: the effective user is nobody for the lifetime of
// this object, with the game folder open to it.
class RunAsNobody {
public:
    RunAsNobody(bool wanted, const std::filesystem::path& folder)
    {
#ifndef _WIN32
        if (wanted && geteuid() == 0) {
            namespace fs = std::filesystem;
            for (const fs::path& open : {folder, folder / "data"}) {
                fs::permissions(open, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
            }
            m_switched = seteuid(kNobody) == 0;
        }
#else
        (void)wanted;
        (void)folder;
#endif
    }
    ~RunAsNobody()
    {
#ifndef _WIN32
        if (m_switched) {
            (void)seteuid(0);
        }
#endif
    }
    RunAsNobody(const RunAsNobody&) = delete;
    RunAsNobody& operator=(const RunAsNobody&) = delete;

private:
    static constexpr unsigned kNobody = 65534;
    bool m_switched = false;
};

class TableInThePlaceTest : public EditorTest, public ::testing::WithParamInterface<UnreadableTableCase> {};

TEST_P(TableInThePlaceTest, SaysWhyAndNeverShowsTheWindow)
{
    namespace fs = std::filesystem;
    const fs::path table = m_dir.path() / "data" / "item.itm";
    fs::create_directories(table.parent_path());
    switch (GetParam().kind) {
    case Unreadable::Folder:
        fs::create_directory(table);
        break;
    case Unreadable::BrokenLink:
#ifdef _WIN32
        GTEST_SKIP() << "links need extra rights on Windows";
#else
        fs::create_symlink(m_dir.path() / "gone.itm", table);
#endif
        break;
    case Unreadable::NoPermission:
        m_dir.writeFile("data/item.itm", BuildItemTable());
        fs::permissions(table, fs::perms::none);
        break;
    }
    if (GetParam().kind != Unreadable::NoPermission) {
        answerNextDialog({}); // no table to read: the game folder is asked for, and the player cancels
    }
    m_editor = std::make_unique<KarbenEditor>();
    bool shown = true;
    {
        // Root reads any file: the load runs as nobody then.
        const RunAsNobody nobody(GetParam().kind == Unreadable::NoPermission, m_dir.path());
        if (GetParam().kind == Unreadable::NoPermission && std::ifstream(table).good()) {
            GTEST_SKIP() << "a file without permissions stays readable here";
        }
        shown = m_editor->runLoad();
    }
    EXPECT_FALSE(shown);
    const std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              QStringLiteral("data\\item.itm 파일을 열 수 없습니다: %1").arg(QString::fromUtf8(GetParam().reason)));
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

INSTANTIATE_TEST_SUITE_P(
    Startup, TableInThePlaceTest,
    ::testing::Values(UnreadableTableCase{"Folder", Unreadable::Folder, "같은 이름의 폴더가 있습니다."},
                      UnreadableTableCase{"BrokenLink", Unreadable::BrokenLink,
                                          "파일 대신 링크가 있는데, 링크가 가리키는 대상이 없습니다."},
                      UnreadableTableCase{"NoPermission", Unreadable::NoPermission,
                                          "접근이 거부되었습니다. 권한이 없거나 다른 프로그램이 쓰고 있습니다."}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace karben::test
