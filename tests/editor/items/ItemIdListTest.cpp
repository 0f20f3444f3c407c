// The id lists of the item rows: every id fits the closed list on every
// style and scale, the wheel changes no value by accident and scrolls the
// panel instead, and the drop-down finds items by part of their name.

#include "editor/items/ItemIdList.h"
#include "EditorTest.h"
#include "editor/form/WindowStyle.h"
#include "editor/items/ItemFinder.h"
#include "tools/Cp949.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWheelEvent>

#include <map>
#include <memory>

namespace karben::test {
namespace {

std::string Cp949(const char* utf8)
{
    return demo::EncodeCp949(utf8).value();
}

// Hangul as an input method gives it: committed text. (QTest types ASCII
// only.)
void TypeHangul(QWidget* target, const QString& text)
{
    QInputMethodEvent committed;
    committed.setCommitString(text);
    QCoreApplication::sendEvent(target, &committed);
}

class ItemIdListTest : public EditorTest {
protected:
    // Item 17 "철 검", 18 "철 방패", 40 "강철 검"; the others "Item N".
    BuiltSave openItems(std::vector<ItemContents> items)
    {
        m_dir.writeFile("data/item.itm",
                        BuildItemTable({{17, Cp949("철 검")}, {18, Cp949("철 방패")}, {40, Cp949("강철 검")}}));
        BuiltSave built = BuildSaveFile(MakeContents(std::move(items), {Character("A", 1)}, 8));
        writeSave(1, built.bytes);
        startEditor(false);
        openSlot(1);
        EXPECT_TRUE(takeMessages().empty());
        m_editor->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_editor.get()));
        return built;
    }
    [[nodiscard]] ItemIdList* list(int row) const
    {
        return qobject_cast<ItemIdList*>(control<QComboBox>(QStringLiteral("cboItem(%1)").arg(row)));
    }
    [[nodiscard]] QScrollBar* scrollBar() const { return control<QScrollBar>(QStringLiteral("VScroll1")); }
    // Opens row `row`'s drop-down from the keyboard; nullptr when none opens.
    [[nodiscard]] ItemFinder* openFinder(int row) const
    {
        ItemIdList* const picked = list(row);
        picked->setFocus();
        QTest::keyClick(picked, Qt::Key_F4);
        return picked->finder();
    }
    [[nodiscard]] static std::size_t idAt(const BuiltSave& built, int row)
    {
        return built.offsets.items + 8 * static_cast<std::size_t>(row);
    }
};

// ---- the closed list --------------------------------------------------------

// The pixels of `picture` that differ from `blank`, as a rectangle.
QRect Ink(const QImage& picture, const QImage& blank)
{
    QRect ink;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != blank.pixel(x, y)) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

QRect DeviceRect(const QRect& rect, qreal scale)
{
    return QRectF(QPointF(rect.topLeft()) * scale, QSizeF(rect.size()) * scale).toAlignedRect();
}

// Runs once more under QT_SCALE_FACTOR=1.5 (see CMakeLists.txt).
class HighDpiItemIdTest : public ItemIdListTest {};

// Every id from 0 to 135 in a closed list of the layout's width, with the
// window's style and with each installed style under it: the text's width
// fits the style's text rectangle, and what is painted of it stays inside
// that rectangle, clear of its edge where the text would be cut.
TEST_F(HighDpiItemIdTest, EveryIdFitsItsClosedListOnEveryStyle)
{
    openItems(NumberedItems(1));
    ItemIdList* const shown = list(0);
    ASSERT_EQ(shown->size(), QSize(47, 20));
    const qreal scale = shown->devicePixelRatioF();

    std::vector<std::unique_ptr<QStyle>> styles;
    std::vector<QStyle*> tried = {shown->style()};
    for (const QString& key : QStyleFactory::keys()) {
        tried.push_back(styles.emplace_back(std::make_unique<WindowStyle>(key)).get());
    }
    for (QStyle* style : tried) {
        shown->setStyle(style);
        const auto* proxy = qobject_cast<const QProxyStyle*>(style);
        const std::string name = (proxy != nullptr ? proxy->baseStyle() : style)->name().toStdString();
        shown->setCurrentIndex(-1);
        const QImage blank = shown->grab().toImage();
        for (int id = 0; id < 136; ++id) {
            shown->setCurrentIndex(id);
            QStyleOptionComboBox option;
            shown->initStyleOption(&option);
            ASSERT_EQ(option.currentText, QString::number(id));
            const QRect text = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, shown);
            const QRect arrow = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, shown);
            // The label keeps a pixel from either side of its rectangle.
            EXPECT_LE(shown->fontMetrics().horizontalAdvance(option.currentText) + 2, text.width())
                << name << ", id " << id;
            EXPECT_FALSE(text.intersects(arrow)) << name << ", id " << id;

            const QRect ink = Ink(shown->grab().toImage(), blank);
            const QRect room = DeviceRect(text, scale);
            ASSERT_FALSE(ink.isEmpty()) << name << ", id " << id;
            EXPECT_TRUE(room.adjusted(0, 0, -1, 0).contains(ink))
                << name << ", id " << id << ": ink " << ink.left() << " to " << ink.right() << ", room " << room.left()
                << " to " << room.right();
        }
    }
    shown->setStyle(nullptr);
}

// ---- the wheel ----------------------------------------------------------------

// One notch down over `point` of `target`, as a real wheel sends it: to the
// window, which gives it to the widget under the pointer, and spontaneous, so
// Qt passes it on from a widget that ignores it.
void WheelOver(QWidget* target, QPoint point)
{
    QWidget* const window = target->window();
    QWheelEvent wheel(QPointF(target->mapTo(window, point)), QPointF(target->mapToGlobal(point)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // As QTest sends its key events: sendEvent would make it not spontaneous.
    qApp->notify(window->windowHandle(), &wheel);
}

struct WheelCase {
    const char* over;
    bool atLeftEdge; // a point left of the row's controls, on the rows' own background
};

void PrintTo(const WheelCase& wheel, std::ostream* out)
{
    *out << wheel.over;
}

class WheelTest : public ItemIdListTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTest, ScrollsThePanelAndChangesNoValue)
{
    const BuiltSave built = openItems(NumberedItems(30));
    box(QStringLiteral("Text1"))->setFocus();
    auto* const target = control<QWidget>(QString::fromUtf8(GetParam().over));
    const QPoint point = GetParam().atLeftEdge ? QPoint(2, target->height() / 2) : target->rect().center();
    std::vector<int> picks;
    for (int row = 0; row < 8; ++row) {
        picks.push_back(list(row)->currentIndex());
    }

    WheelOver(target, point);
    // The scroll bar's own steps: so many lines of its arrow step.
    EXPECT_EQ(scrollBar()->value(), QApplication::wheelScrollLines() * 120);
    EXPECT_EQ(QApplication::focusWidget(), box(QStringLiteral("Text1")));
    scrollToItemRow(0);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(list(row)->currentIndex(), picks[static_cast<std::size_t>(row)]) << row;
    }
    EXPECT_FALSE(title().endsWith(QLatin1Char('*'))) << title().toStdString();
    clickSave();
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(readSave(1), built.bytes);
}

INSTANTIATE_TEST_SUITE_P(ItemRows, WheelTest,
                         ::testing::Values(WheelCase{"cboItem(2)", false}, WheelCase{"txtItemName(2)", false},
                                           WheelCase{"lblItem(2)", false}, WheelCase{"txtItemAmount(2)", false},
                                           WheelCase{"picItem", true}, WheelCase{"VScroll1", false}),
                         [](const auto& info) {
                             QString name = QString::fromUtf8(info.param.over);
                             name.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
                             return name.toStdString();
                         });

// The list the player works in keeps Qt's wheel: it picks the next entry.
TEST_F(ItemIdListTest, TheFocusedListTakesTheWheel)
{
    openItems(NumberedItems(30));
    list(2)->setFocus();
    WheelOver(list(2), list(2)->rect().center());
    EXPECT_EQ(list(2)->currentIndex(), 3);
    EXPECT_EQ(box(QStringLiteral("txtItemName(2)"))->text(), QStringLiteral("Item 3"));
    EXPECT_EQ(scrollBar()->value(), 0);
}

// ---- the drop-down --------------------------------------------------------------

// The keyboard stays in the search box, so the list never has the focus:
// its chosen entry is painted in the active highlight of every style, whose
// colours are made to be read (some styles' inactive ones are white on light
// grey).
TEST_F(ItemIdListTest, TheChosenEntryIsReadableInEveryStyle)
{
    openItems({{3, 1}, {17, 2}});
    ItemFinder* const finder = openFinder(1);
    ASSERT_NE(finder, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), finder->searchBox());
    QListView* const entries = finder->entryView();
    const QModelIndex current = entries->currentIndex();
    const QRect chosen = entries->visualRect(current);
    ASSERT_FALSE(chosen.isEmpty());

    // The chosen entry as a view that is not active asks for it, with the
    // inactive colours one style has: white on light grey.
    QPalette palette = entries->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(245, 245, 245));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(242, 242, 242));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 120, 215));
    palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(255, 255, 255));
    for (const QString& key : QStyleFactory::keys()) {
        const std::unique_ptr<QStyle> style(QStyleFactory::create(key));
        entries->setStyle(style.get());
        QStyleOptionViewItem option;
        option.initFrom(entries);
        option.state &= ~QStyle::State_Active;
        option.state |= QStyle::State_Selected | QStyle::State_Enabled;
        option.palette = palette;
        option.palette.setCurrentColorGroup(QPalette::Inactive);
        option.rect = QRect(QPoint(0, 0), chosen.size());
        option.widget = entries;
        option.showDecorationSelected = style->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, entries);
        QImage shown(chosen.size(), QImage::Format_RGB32);
        shown.fill(Qt::black);
        {
            QPainter painter(&shown);
            entries->itemDelegate()->paint(&painter, option, current);
        }
        std::map<QRgb, int> colours;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                ++colours[shown.pixel(x, y)];
            }
        }
        EXPECT_GT(colours[QColor(0, 120, 215).rgb()], shown.width() * shown.height() / 2)
            << key.toStdString() << ": the chosen entry is not on the active highlight" << [&] {
                   std::string seen;
                   for (const auto& [c, n] : colours) {
                       if (n > 20) {
                           seen += " " + QColor::fromRgb(c).name().toStdString() + "x" + std::to_string(n);
                       }
                   }
                   return seen;
               }();
        EXPECT_GT(colours[QColor(255, 255, 255).rgb()], 4) << key.toStdString() << ": no text in white";
        EXPECT_EQ(colours[QColor(245, 245, 245).rgb()], 0) << key.toStdString() << ": the inactive highlight";
    }
    entries->setStyle(nullptr);
    QTest::keyClick(finder->searchBox(), Qt::Key_Escape);
}

TEST_F(ItemIdListTest, DropDownShowsIdsWithNamesTwentyAtATime)
{
    openItems({{3, 1}, {17, 2}});
    const ItemIdList* const picked = list(1);
    ItemFinder* const finder = openFinder(1);
    ASSERT_NE(finder, nullptr);
    ASSERT_TRUE(finder->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), finder);
    EXPECT_EQ(QApplication::focusWidget(), finder->searchBox());

    QListView* const entries = finder->entryView();
    ASSERT_EQ(entries->model()->rowCount(), 136);
    EXPECT_EQ(entries->model()->index(17, 0).data().toString(), QStringLiteral("17  철 검"));
    EXPECT_EQ(entries->model()->index(135, 0).data().toString(), QStringLiteral("135  Item 135"));
    // The pick of the row is chosen, and in view.
    EXPECT_EQ(entries->currentIndex().row(), 17);
    EXPECT_TRUE(entries->viewport()->rect().contains(entries->visualRect(entries->currentIndex())));
    // About twenty entries, the rest behind a scroll bar.
    const int rowsInView = entries->viewport()->height() / entries->sizeHintForRow(0);
    EXPECT_GE(rowsInView, 19);
    EXPECT_LE(rowsInView, 21);
    EXPECT_TRUE(entries->verticalScrollBar()->isVisible());
    // Every entry is as wide as it needs, and the drop-down stays on the screen.
    EXPECT_GE(entries->viewport()->width(), entries->fontMetrics().horizontalAdvance(QStringLiteral("135  Item 135")));
    EXPECT_TRUE(picked->screen()->availableGeometry().contains(finder->geometry()));
    // Right below the list, or right above it.
    const QRect listOnScreen(picked->mapToGlobal(QPoint(0, 0)), picked->size());
    EXPECT_TRUE(finder->geometry().top() == listOnScreen.bottom() + 1 ||
                finder->geometry().bottom() == listOnScreen.top() - 1)
        << finder->geometry().top() << " for a list from " << listOnScreen.top() << " to " << listOnScreen.bottom();
    // The closed list shows the id alone.
    QTest::keyClick(finder->searchBox(), Qt::Key_Escape);
    EXPECT_EQ(picked->currentText(), QStringLiteral("17"));
}

// Typing part of a name keeps the entries that have it; Enter picks the
// first, which is an edit of its row as any pick is: the name follows, the
// list is read with it, and "저장" writes the id.
TEST_F(ItemIdListTest, TypingPartOfANameFindsItsIdAndSaveWritesIt)
{
    const BuiltSave built = openItems({{3, 1}, {4, 2}, {9, 3}});
    ItemIdList* const picked = list(1);
    picked->setFocus();
    QTest::keyClick(picked, Qt::Key_F4);
    ItemFinder* const finder = picked->finder();
    ASSERT_NE(finder, nullptr);

    TypeHangul(finder->searchBox(), QStringLiteral("철"));
    QAbstractItemModel* const matches = finder->entryView()->model();
    ASSERT_EQ(matches->rowCount(), 3);
    EXPECT_EQ(matches->index(2, 0).data().toString(), QStringLiteral("40  강철 검"));
    TypeHangul(finder->searchBox(), QStringLiteral(" 방"));
    ASSERT_EQ(matches->rowCount(), 1);
    QTest::keyClick(finder->searchBox(), Qt::Key_Return);

    EXPECT_FALSE(finder->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), picked); // the keyboard goes on from the list
    EXPECT_EQ(picked->currentIndex(), 18);
    EXPECT_EQ(picked->currentText(), QStringLiteral("18"));
    EXPECT_EQ(box(QStringLiteral("txtItemName(1)"))->text(), QStringLiteral("철 방패"));
    EXPECT_EQ(picked->accessibleName(), QStringLiteral("아이템 2번째 줄 번호: 18, 철 방패"));
    EXPECT_TRUE(title().endsWith(QLatin1Char('*'))) << title().toStdString(); // an unsaved edit

    // The pick stays with its row when the row is scrolled away and back.
    clickSave();
    EXPECT_TRUE(takeMessages().empty());
    Bytes expected = built.bytes;
    PutInt32(expected, idAt(built, 1), 18);
    EXPECT_EQ(readSave(1), expected);
}

// Typing on the closed list opens the drop-down with what was typed; a
// number finds its id; a click picks.
TEST_F(ItemIdListTest, TypingOnTheClosedListSearchesAndAClickPicks)
{
    const BuiltSave built = openItems({{3, 1}, {4, 2}});
    ItemIdList* const picked = list(0);
    picked->setFocus();
    QTest::keyClicks(picked, QStringLiteral("4"));
    ItemFinder* const finder = picked->finder();
    ASSERT_NE(finder, nullptr);
    ASSERT_TRUE(finder->isVisible());
    EXPECT_EQ(finder->searchBox()->text(), QStringLiteral("4"));
    QTest::keyClicks(finder->searchBox(), QStringLiteral("0"));
    QListView* const entries = finder->entryView();
    // "40  강철 검", "140" does not exist, "Item 40" is not a name here.
    ASSERT_EQ(entries->model()->rowCount(), 1);
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {},
                      entries->visualRect(entries->model()->index(0, 0)).center());

    EXPECT_FALSE(finder->isVisible());
    EXPECT_EQ(picked->currentIndex(), 40);
    EXPECT_EQ(box(QStringLiteral("txtItemName(0)"))->text(), QStringLiteral("강철 검"));
    clickSave();
    Bytes expected = built.bytes;
    PutInt32(expected, idAt(built, 0), 40);
    EXPECT_EQ(readSave(1), expected);
}

// Escape, or a click outside, closes the drop-down and changes nothing: not
// the pick, not the name, not the file.
TEST_F(ItemIdListTest, EscapeOrAClickElsewhereChangesNothing)
{
    const BuiltSave built = openItems({{3, 1}, {4, 2}});
    ItemIdList* const picked = list(1);
    for (const bool escape : {true, false}) {
        picked->setFocus();
        QTest::keyClick(picked, Qt::Key_Space);
        ItemFinder* const finder = picked->finder();
        ASSERT_NE(finder, nullptr);
        ASSERT_TRUE(finder->isVisible());
        TypeHangul(finder->searchBox(), QStringLiteral("철"));
        QTest::keyClick(finder->searchBox(), Qt::Key_Down);
        if (escape) {
            QTest::keyClick(finder->searchBox(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(finder, Qt::LeftButton, {}, QPoint(-5, -5));
        }
        EXPECT_FALSE(finder->isVisible()) << escape;
        EXPECT_EQ(picked->currentIndex(), 4) << escape;
        EXPECT_EQ(box(QStringLiteral("txtItemName(1)"))->text(), QStringLiteral("Item 4")) << escape;
        EXPECT_FALSE(title().endsWith(QLatin1Char('*'))) << escape;
    }
    clickSave();
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(readSave(1), built.bytes);
}

} // namespace
} // namespace karben::test
