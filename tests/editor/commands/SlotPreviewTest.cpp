// The slot entries' previews: read as the menu opens, one line each for a
// save, a missing slot and the files that cannot be read, the same text for
// a screen reader, and nothing of the window or the files changed by it.

#include "EditorTest.h"

#include <QAccessible>
#include <QAction>
#include <QDateTime>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#ifndef _WIN32
#include "support/NotRegularFiles.h"
#endif

#include <chrono>
#include <filesystem>

namespace karben::test {
namespace {

namespace fs = std::filesystem;

// 2026-12-20 14:03:00 UTC; shown in the machine's own time zone.
constexpr std::int64_t kWritten = 1797775380;

class SlotPreviewTest : public EditorTest {
protected:
    void writeSaveAt(int slot, const Bytes& bytes, std::int64_t written = kWritten) const
    {
        writeSave(slot, bytes);
        const auto time = std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{written}});
        fs::last_write_time(m_dir.path() / SlotName(slot).toStdString(), time);
    }

    static QString shownTime(std::int64_t written = kWritten)
    {
        return QDateTime::fromSecsSinceEpoch(written).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }

    // Opens "파일 열기" as F10 does; the previews are there once it shows.
    QMenu* openMenu()
    {
        auto* menu = control<QMenu>(QStringLiteral("mnuOpen"));
        m_editor->menuBar()->setActiveAction(menu->menuAction());
        EXPECT_TRUE(menu->isVisible());
        return menu;
    }

    [[nodiscard]] QString preview(int slot) const
    {
        return control<QAction>(QStringLiteral("mnuOpenFile(%1)").arg(slot - 1))->toolTip();
    }
};

TEST_F(SlotPreviewTest, EachSlotSaysWhatItHoldsWhenTheMenuOpens)
{
    writeSaveAt(1,
                BuildSaveFile(MakeContents({{4, 40}, {5, 50}, {6, 60}},
                                           {Character(kArin, 10), Character("Bo", 20), Character(kGaGgak, 30)}, 1500))
                    .bytes);
    // Slot 2 is missing.
    const Bytes whole = BuildSaveFile(MakeContents(NumberedItems(3), {Character("A", 1)})).bytes;
    writeSaveAt(3, Bytes(whole.begin(), whole.begin() + 420));
    // An item count far beyond what the file holds.
    Bytes huge = whole;
    PutInt32(huge, 401, 0x7FFFFFFF);
    writeSaveAt(4, huge);
#ifndef _WIN32
    MakeLink(m_dir.path() / "Save.005", "/dev/zero");
#endif
    fs::create_directory(m_dir.path() / "Save.006");
    startEditor();

    QMenu* menu = openMenu();
    EXPECT_TRUE(menu->toolTipsVisible());
    EXPECT_EQ(preview(1), QStringLiteral("아린, Bo, 가갂 · 소지금 1,500 · 아이템 3개 · ") + shownTime());
    EXPECT_EQ(preview(2), QStringLiteral("파일 없음"));
    EXPECT_EQ(preview(3), QStringLiteral("읽을 수 없음: 파일이 잘렸거나 세이브 파일이 아닙니다."));
    EXPECT_EQ(preview(4), QStringLiteral("읽을 수 없음: 파일이 잘렸거나 세이브 파일이 아닙니다."));
#ifndef _WIN32
    EXPECT_EQ(preview(5), QStringLiteral("읽을 수 없음: 파일이 아니라 장치입니다."));
#endif
    EXPECT_EQ(preview(6), QStringLiteral("읽을 수 없음: 같은 이름의 폴더가 있습니다."));

    // The captions stay; a screen reader gets the preview as the description.
    QAccessibleInterface* menuAccessible = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(menuAccessible, nullptr);
    for (int slot = 1; slot <= 6; ++slot) {
        auto* entry = control<QAction>(QStringLiteral("mnuOpenFile(%1)").arg(slot - 1));
        EXPECT_EQ(entry->text(), QStringLiteral("%1번 세이브파일 열기").arg(slot));
        QAccessibleInterface* accessible = menuAccessible->child(slot - 1);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->object(), entry);
        EXPECT_EQ(accessible->role(), QAccessible::MenuItem);
        EXPECT_EQ(accessible->text(QAccessible::Name), entry->text());
        EXPECT_EQ(accessible->text(QAccessible::Description), entry->toolTip()) << "slot " << slot;
    }
    menu->hide();
    EXPECT_TRUE(takeMessages().empty());
}

// From the keyboard (F10, then the arrows) each slot's preview shows as the
// mouse's tool tip would, beside its entry; other entries show none, and
// none stays once the menu closes.
TEST_F(SlotPreviewTest, AnEntryReachedByTheKeyboardShowsItsPreviewBesideIt)
{
    writeSaveAt(1, BuildSaveFile(MakeContents({{4, 40}}, {Character(kArin, 10)}, 1500)).bytes);
    startEditor();
    // The pointer is nowhere near the menu, as with a keyboard user.
    QCursor::setPos(m_editor->mapToGlobal(QPoint(m_editor->width() - 2, m_editor->height() - 2)));
    QMenu* menu = openMenu();
    const auto tipWidget = [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible()) {
                return top;
            }
        }
        return static_cast<QWidget*>(nullptr);
    };
    const auto entry = [this](int slot) { return control<QAction>(QStringLiteral("mnuOpenFile(%1)").arg(slot - 1)); };

    for (const int slot : {1, 2}) {
        QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), entry(slot));
        // A tip may fade in.
        EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000)) << "slot " << slot;
        EXPECT_EQ(QToolTip::text(), preview(slot)) << "slot " << slot;
        // Beside the entry: at its height, at its right end.
        const QWidget* tip = tipWidget();
        ASSERT_NE(tip, nullptr);
        const QRect place = menu->actionGeometry(entry(slot)).translated(menu->mapToGlobal(QPoint(0, 0)));
        EXPECT_GE(tip->geometry().top(), place.top()) << "slot " << slot;
        EXPECT_LE(tip->geometry().top(), place.bottom() + place.height()) << "slot " << slot;
        // Beside it, unless the screen is too narrow for the tip there.
        const QRect screen = tip->screen()->availableGeometry();
        const bool beside = tip->geometry().left() >= place.right() - place.width() / 4;
        const bool keptOnScreen =
            tip->geometry().right() >= screen.right() - 2 || tip->geometry().left() <= screen.left() + 2;
        EXPECT_TRUE(beside || keptOnScreen) << "slot " << slot;
    }
    EXPECT_EQ(QToolTip::text(), QStringLiteral("파일 없음"));

    // Past the six slots, "다른 세이브 파일 열기…" has no preview.
    for (int slot = 3; slot <= 7; ++slot) {
        QTest::keyClick(menu, Qt::Key_Down);
    }
    EXPECT_EQ(menu->activeAction()->objectName(), QStringLiteral("mnuOpenOther"));
    // Qt lets a tip go after a short pause.
    const auto tipGone = [] { return QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000); };
    EXPECT_TRUE(tipGone());
    QTest::keyClick(menu, Qt::Key_Up);
    EXPECT_EQ(menu->activeAction(), entry(6));
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(QToolTip::text(), preview(6));

    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(tipGone());

    // Opened again with its first entry highlighted, as Alt and ↓ open it,
    // while the focus settles.
    openMenu();
    menu->setActiveAction(entry(1));
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
    QTest::qWait(50);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), preview(1));
    menu->hide();
    EXPECT_TRUE(tipGone());
    EXPECT_TRUE(takeMessages().empty());
}

#ifndef _WIN32
// Nothing that could make the menu wait is opened: a pipe would block until
// a writer came.
TEST_F(SlotPreviewTest, PipesSocketsAndDanglingLinksAreNotOpened)
{
    MakePipe(m_dir.path() / "Save.001");
    MakeSocket(m_dir.path() / "Save.002");
    MakeLink(m_dir.path() / "Save.003", m_dir.path() / "gone");
    startEditor();
    QMenu* menu = openMenu();
    EXPECT_EQ(preview(1), QStringLiteral("읽을 수 없음: 파일이 아니라 파이프입니다."));
    EXPECT_EQ(preview(2), QStringLiteral("읽을 수 없음: 파일이 아니라 소켓입니다."));
    EXPECT_EQ(preview(3), QStringLiteral("파일 없음"));
    menu->hide();
}
#endif

TEST_F(SlotPreviewTest, NamesBeyondTheFifthAreCountedAndEmptyNamesSaid)
{
    std::vector<CharacterContents> characters;
    for (int k = 0; k < 7; ++k) {
        characters.push_back(Character(k == 1 ? std::string() : std::string(1, static_cast<char>('A' + k)), k));
    }
    writeSaveAt(1, BuildSaveFile(MakeContents({}, characters, -20)).bytes);
    writeSaveAt(2, BuildSaveFile(MakeContents(NumberedItems(2), {}, 0)).bytes);
    startEditor();
    openMenu();
    EXPECT_EQ(preview(1), QStringLiteral("A, (이름 없음), C, D, E 외 2명 · 소지금 -20 · 아이템 0개 · ") + shownTime());
    EXPECT_EQ(preview(2), QStringLiteral("캐릭터 없음 · 소지금 0 · 아이템 2개 · ") + shownTime());
}

TEST_F(SlotPreviewTest, ALargeFileShowsOnlyItsSizeAndTime)
{
    SaveContents contents = MakeContents(NumberedItems(3), {Character("A", 1)});
    contents.trailingBytes = std::size_t{4} << 20;
    const Bytes large = BuildSaveFile(contents).bytes;
    writeSaveAt(1, large);
    startEditor();
    openMenu();
    EXPECT_EQ(preview(1),
              QStringLiteral("큰 파일 %1바이트 · %2")
                  .arg(QLocale(QLocale::Korean).toString(static_cast<qint64>(large.size())), shownTime()));
}

TEST_F(SlotPreviewTest, ReadingThePreviewsChangesNothingAndFollowsTheFiles)
{
    const Bytes first = BuildSaveFile(MakeContents({{4, 40}}, {Character("A", 1)}, 7)).bytes;
    writeSaveAt(1, first);
    startEditor();
    openSlot(1);
    typeInto(QStringLiteral("Text1"), QStringLiteral("8"));
    ASSERT_EQ(title(), LoadedTitle(1, true));

    QMenu* menu = openMenu();
    EXPECT_EQ(preview(2), QStringLiteral("파일 없음"));
    menu->hide();
    // Read again at each opening: a slot saved since then says so.
    writeSaveAt(2, BuildSaveFile(MakeContents({}, {Character("Zed", 1)}, 3)).bytes, kWritten + 60);
    menu = openMenu();
    EXPECT_EQ(preview(2), QStringLiteral("Zed · 소지금 3 · 아이템 0개 · ") + shownTime(kWritten + 60));
    EXPECT_EQ(preview(1), QStringLiteral("A · 소지금 7 · 아이템 1개 · ") + shownTime());
    menu->hide();

    EXPECT_EQ(title(), LoadedTitle(1, true));
    EXPECT_EQ(box(QStringLiteral("Text1"))->text(), QStringLiteral("8"));
    EXPECT_EQ(m_editor->currentFile(), "Save.001");
    EXPECT_EQ(m_editor->saveGame().Header.Money, 7);
    EXPECT_EQ(readSave(1), first);
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_TRUE(takeQuestions().empty());
}

} // namespace
} // namespace karben::test
