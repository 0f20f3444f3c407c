// The item rows: rebuilt on each load, their geometry and scroll
// range, names that follow the picked id, ids outside the list, and lists
// longer than a 16-bit scroll range.

#include "EditorTest.h"
#include "support/PlainName.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

namespace karben::test {
namespace {

using form::twipsRect;

class ItemRowsTest : public EditorTest {
protected:
    [[nodiscard]] QScrollBar* scrollBar() const { return control<QScrollBar>(QStringLiteral("VScroll1")); }
    [[nodiscard]] QWidget* rows() const { return control<QWidget>(QStringLiteral("picItem")); }
    [[nodiscard]] QComboBox* list(int row) const { return control<QComboBox>(QStringLiteral("cboItem(%1)").arg(row)); }
    [[nodiscard]] bool rowExists(int row) const
    {
        return hasControl(QStringLiteral("cboItem(%1)").arg(row)) ||
            hasControl(QStringLiteral("txtItemName(%1)").arg(row)) ||
            hasControl(QStringLiteral("lblItem(%1)").arg(row)) ||
            hasControl(QStringLiteral("txtItemAmount(%1)").arg(row));
    }
    void openItems(int slot, const std::vector<ItemContents>& items)
    {
        writeSave(slot, BuildSaveFile(MakeContents(items)).bytes);
        openSlot(slot);
    }
};

struct GeometryCase {
    int items;
    int height;
    bool scrollable;
    int maximum;
};

void PrintTo(const GeometryCase& geometry, std::ostream* out)
{
    *out << geometry.items << " items";
}

class RowGeometryTest : public ItemRowsTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(RowGeometryTest, RowsStepByThePitchAndSetTheScrollRange)
{
    const GeometryCase wanted = GetParam();
    startEditor();
    openItems(1, NumberedItems(wanted.items));

    EXPECT_EQ(twipsRect(rows()).height, wanted.height);
    EXPECT_EQ(scrollBar()->isEnabled(), wanted.scrollable);
    EXPECT_EQ(scrollBar()->maximum(), wanted.maximum);
    EXPECT_EQ(scrollBar()->value(), 0);
    EXPECT_EQ(twipsRect(rows()).top, -30); // until the value first changes
    for (int row = 0; row < wanted.items; ++row) {
        const int offset = 345 * row;
        EXPECT_EQ(twipsRect(list(row)), (form::TwipsRect{120, 105 + offset, 705, 300}));
        EXPECT_EQ(twipsRect(box(QStringLiteral("txtItemName(%1)").arg(row))),
                  (form::TwipsRect{855, 105 + offset, 2280, 285}));
        EXPECT_EQ(twipsRect(control<QLabel>(QStringLiteral("lblItem(%1)").arg(row))).top, 165 + offset);
        EXPECT_EQ(twipsRect(box(QStringLiteral("txtItemAmount(%1)").arg(row))),
                  (form::TwipsRect{3735, 105 + offset, 510, 285}));
        EXPECT_EQ(list(row)->count(), 136);
        EXPECT_EQ(control<QLabel>(QStringLiteral("lblItem(%1)").arg(row))->text(), QStringLiteral("수량:"));
        EXPECT_TRUE(list(row)->isVisibleTo(rows()));
    }
    EXPECT_FALSE(rowExists(wanted.items));
}

INSTANTIATE_TEST_SUITE_P(ItemRows, RowGeometryTest,
                         ::testing::Values(GeometryCase{1, 495, false, 0}, GeometryCase{6, 2220, false, 0},
                                           GeometryCase{7, 2565, true, 30}, GeometryCase{101, 34995, true, 32460},
                                           GeometryCase{102, 35340, true, 32805}));

TEST_F(ItemRowsTest, ShorterListRemovesTheRowsBeyondIt)
{
    startEditor();
    openItems(1, NumberedItems(10));
    scrollBar()->setValue(scrollBar()->maximum());
    ASSERT_EQ(twipsRect(rows()).top, -scrollBar()->maximum());

    openItems(2, {{7, 70}, {8, 80}, {9, 90}});
    for (int row = 3; row < 10; ++row) {
        EXPECT_FALSE(rowExists(row)) << row;
    }
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list(row)->currentIndex(), 7 + row);
        EXPECT_EQ(box(QStringLiteral("txtItemName(%1)").arg(row))->text(), QStringLiteral("Item %1").arg(7 + row));
        EXPECT_EQ(box(QStringLiteral("txtItemAmount(%1)").arg(row))->text(), QString::number(70 + 10 * row));
    }
    EXPECT_EQ(scrollBar()->value(), 0);
    EXPECT_EQ(twipsRect(rows()).top, 0);
    EXPECT_FALSE(scrollBar()->isEnabled());
    EXPECT_EQ(m_editor->previousItemCount(), 10);
}

TEST_F(ItemRowsTest, NamesFollowTheSelectionWhateverSetIt)
{
    startEditor();
    openItems(1, {{5, 1}, {0, 2}, {135, 3}});
    EXPECT_EQ(box(QStringLiteral("txtItemName(0)"))->text(), QStringLiteral("가갂"));
    EXPECT_EQ(box(QStringLiteral("txtItemName(2)"))->text(), QStringLiteral("Item 135"));

    // A re-read sets the selections the rows already have, which emits
    // nothing; the names must be set all the same.
    box(QStringLiteral("txtItemName(0)"))->setText(QStringLiteral("stale"));
    clickReread();
    EXPECT_EQ(box(QStringLiteral("txtItemName(0)"))->text(), QStringLiteral("가갂"));

    // The user's pick shows its name at once; picking the same entry again
    // runs the handler too.
    pickItem(1, 17);
    EXPECT_EQ(box(QStringLiteral("txtItemName(1)"))->text(), QStringLiteral("Item 17"));
    box(QStringLiteral("txtItemName(1)"))->setText(QStringLiteral("stale"));
    emit list(1)->activated(17);
    EXPECT_EQ(box(QStringLiteral("txtItemName(1)"))->text(), QStringLiteral("Item 17"));
}

TEST_F(ItemRowsTest, ScrollingMovesTheRowsByValueOnlyWhenReleased)
{
    startEditor();
    openItems(1, NumberedItems(20));
    const int maximum = 345 * 20 + 150 - 2535;
    ASSERT_EQ(scrollBar()->maximum(), maximum);

    scrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(twipsRect(rows()).top, -120);
    scrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(twipsRect(rows()).top, -1320);
    // 88 pixels up: row 4's name box, 99 pixels down the rows, is 11 down the viewport.
    const auto* viewport = control<QWidget>(QStringLiteral("picItemframe"));
    EXPECT_EQ(box(QStringLiteral("txtItemName(4)"))->mapTo(viewport, QPoint(0, 0)).y(), -88 + 99);

    // Dragging the thumb moves nothing until it is let go.
    scrollBar()->setSliderDown(true);
    scrollBar()->setSliderPosition(3000);
    EXPECT_EQ(twipsRect(rows()).top, -1320);
    scrollBar()->setSliderDown(false);
    EXPECT_EQ(twipsRect(rows()).top, -3000);

    scrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    scrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(scrollBar()->value(), maximum);
    EXPECT_EQ(twipsRect(rows()).top, -maximum);
}

// ---- texts wider than their boxes ----------------------------------------

// The box shows the start of its text: left of its right edge it looks as a
// box wide enough for the whole text does.
::testing::AssertionResult ShowsItsStart(QLineEdit* shown)
{
    QLineEdit whole(shown->parentWidget());
    whole.setFont(shown->font());
    whole.setReadOnly(shown->isReadOnly());
    whole.setText(shown->text());
    whole.setGeometry(
        QRect(shown->geometry().topLeft(),
              QSize(shown->width() + shown->fontMetrics().horizontalAdvance(shown->text()), shown->height())));
    const QImage expected = whole.grab().toImage();
    const QImage actual = shown->grab().toImage();
    // Clear of the frame's right edge.
    const int compared = actual.width() - static_cast<int>(4 * shown->devicePixelRatioF());
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < compared; ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                return ::testing::AssertionFailure()
                    << shown->objectName().toStdString() << " \"" << shown->text().toStdString() << "\" differs at ("
                    << x << ", " << y << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Whatever the program puts in a box, and wherever the box was scrolled
// before, it shows the start: quantities at the ends of the range, the text
// for an unknown id, a 40-byte name, the money and a character's values.
TEST_F(ItemRowsTest, BoxesShowTheStartOfWhatTheProgramPutInThem)
{
    // Twenty 가, 40 bytes.
    std::string longName;
    for (int k = 0; k < 20; ++k) {
        longName += "\xB0\xA1";
    }
    m_dir.writeFile("data/item.itm", BuildItemTable({{7, longName}}));
    std::vector<ItemContents> items = {{7, INT32_MAX}, {500, INT32_MIN}, {1, 2}};
    for (int k = 0; k < 30; ++k) {
        items.push_back({k % 2 == 0 ? 7 : INT32_MIN, k % 2 == 0 ? INT32_MIN : INT32_MAX});
    }
    std::vector<CharacterContents> characters = {Character("A", INT32_MAX - 12)};
    writeSave(1, BuildSaveFile(MakeContents(items, characters, INT32_MIN)).bytes);
    startEditor(false);
    openSlot(1);
    ASSERT_TRUE(takeMessages().empty());

    ASSERT_EQ(box(QStringLiteral("txtItemName(0)"))->text(), QString(20, QChar(u'가')));
    ASSERT_TRUE(box(QStringLiteral("txtItemName(1)"))->text().startsWith(QStringLiteral("알 수 없는")));
    // Each row shown after a scroll to the end and back, in boxes other rows had.
    for (const int row : {0, 31, 0}) {
        scrollToItemRow(row);
        for (const int shown : {row, row + 1}) {
            EXPECT_TRUE(ShowsItsStart(box(QStringLiteral("txtItemName(%1)").arg(shown)))) << "at row " << row;
            EXPECT_TRUE(ShowsItsStart(box(QStringLiteral("txtItemAmount(%1)").arg(shown)))) << "at row " << row;
        }
    }
    EXPECT_TRUE(ShowsItsStart(box(QStringLiteral("Text1"))));
    EXPECT_TRUE(ShowsItsStart(box(QStringLiteral("txtVal1(9)"))));
}

// ---- ids outside 0 to 135 -------------------------------------------------

struct UnknownIdCase {
    std::int32_t id;
};

void PrintTo(const UnknownIdCase& unknown, std::ostream* out)
{
    *out << "id " << unknown.id;
}

class UnknownIdTest : public ItemRowsTest, public ::testing::WithParamInterface<UnknownIdCase> {};

TEST_P(UnknownIdTest, ShowsNoSelectionAndKeepsTheStoredId)
{
    const std::int32_t id = GetParam().id;
    const BuiltSave built = BuildSaveFile(MakeContents({{3, 1}, {id, 2}, {id, 3}}));
    writeSave(1, built.bytes);
    startEditor();
    openSlot(1);

    for (int row : {1, 2}) {
        EXPECT_EQ(list(row)->currentIndex(), -1);
        const QString name = box(QStringLiteral("txtItemName(%1)").arg(row))->text();
        EXPECT_TRUE(name.contains(QStringLiteral("알 수 없는"))) << name.toStdString();
        EXPECT_TRUE(name.contains(QString::number(id))) << name.toStdString();
    }

    // Row 1 untouched keeps its id; row 2 takes the user's pick.
    pickItem(2, 9);
    clickSave();
    EXPECT_TRUE(takeMessages().empty());
    Bytes expected = built.bytes;
    PutInt32(expected, built.offsets.items + 8 * 2, 9);
    EXPECT_EQ(readSave(1), expected);
}

INSTANTIATE_TEST_SUITE_P(ItemRows, UnknownIdTest,
                         ::testing::Values(UnknownIdCase{136}, UnknownIdCase{200}, UnknownIdCase{-1},
                                           UnknownIdCase{INT32_MIN}));

TEST_F(ItemRowsTest, NegativeCountHidesThePanelLikeZero)
{
    startEditor();
    openItems(1, NumberedItems(4));
    SaveContents negative = MakeContents({}, {Character("N", 1)});
    negative.itemCount = -3;
    const Bytes bytes = BuildSaveFile(negative).bytes;
    writeSave(2, bytes);
    openSlot(2);

    EXPECT_FALSE(control<QWidget>(QStringLiteral("Frame2"))->isVisibleTo(m_editor.get()));
    for (int row = 1; row < 4; ++row) {
        EXPECT_FALSE(rowExists(row)) << row;
    }
    EXPECT_TRUE(control<QWidget>(QStringLiteral("Command2"))->isVisible());
    clickSave();
    EXPECT_EQ(readSave(2), bytes);
}

// More rows than a 16-bit scroll range reaches: the last row still comes
// into view.
TEST_F(ItemRowsTest, LongListScrollsToItsLastRow)
{
    constexpr int kRows = 150;
    startEditor();
    openItems(1, NumberedItems(kRows));
    const int maximum = 345 * kRows + 150 - 2535;
    EXPECT_EQ(scrollBar()->maximum(), maximum);
    EXPECT_GT(maximum, 32767);

    scrollBar()->setValue(scrollBar()->maximum());
    const auto* viewport = control<QWidget>(QStringLiteral("picItemframe"));
    const QLineEdit* last = box(QStringLiteral("txtItemAmount(%1)").arg(kRows - 1));
    const QRect inViewport(last->mapTo(viewport, QPoint(0, 0)), last->size());
    EXPECT_TRUE(viewport->rect().contains(inViewport)) << inViewport.y() << " of " << viewport->height();
    EXPECT_EQ(last->text(), QString::number(kRows));
}

} // namespace
} // namespace karben::test
