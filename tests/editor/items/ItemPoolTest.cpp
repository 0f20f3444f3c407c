// Long item lists: only the rows in view have controls, edits stay with their
// rows wherever they scroll and are what "저장" writes, Tab walks the rows in
// order with each control scrolled into view, and any count opens, scrolls,
// saves and closes.

#include "FaultFixture.h"
#include "editor/form/BoxText.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace karben::test {
namespace {

constexpr int kPitch = 345;     // twips from one row to the next
constexpr int kViewport = 2535; // twips, the viewport's height

int pixels(long long twips)
{
    return static_cast<int>(std::llround(static_cast<double>(twips) / 15));
}

class ItemPoolTest : public EditorTest {
protected:
    [[nodiscard]] QScrollBar* scrollBar() const { return control<QScrollBar>(QStringLiteral("VScroll1")); }
    [[nodiscard]] QWidget* viewport() const { return control<QWidget>(QStringLiteral("picItemframe")); }
    [[nodiscard]] static QString amountBox(int row) { return QStringLiteral("txtItemAmount(%1)").arg(row); }

    // The rows that have controls, by the names of their lists.
    [[nodiscard]] std::set<int> rowsWithControls() const
    {
        std::set<int> rows;
        for (const QComboBox* list : control<QWidget>(QStringLiteral("picItem"))->findChildren<QComboBox*>()) {
            if (const std::optional<int> row = itemRowOf(list->objectName()); row && list->isVisibleTo(viewport())) {
                rows.insert(*row);
            }
        }
        return rows;
    }

    // Wholly inside the viewport.
    [[nodiscard]] ::testing::AssertionResult inView(const QWidget* widget) const
    {
        const QRect place(widget->mapTo(viewport(), QPoint(0, 0)), widget->size());
        if (viewport()->rect().contains(place)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << widget->objectName().toStdString() << " at " << place.y() << " to "
                                             << place.bottom() << " of " << viewport()->height();
    }

    void activate()
    {
        m_editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_editor.get()));
    }

    [[nodiscard]] static QString focused() { return QApplication::focusWidget()->objectName(); }
    static void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
};

// At every arrow step through a list, exactly the rows that the layout puts
// into the viewport have controls, each where the layout puts it, and never
// more than the viewport holds plus one.
TEST_F(ItemPoolTest, RowsInViewAndNoOthersHaveControlsAtEveryScrollValue)
{
    constexpr int kItems = 200;
    openItems(NumberedItems(kItems));
    const int maximum = scrollBar()->maximum();
    ASSERT_EQ(maximum, kPitch * kItems + 150 - kViewport);

    // Right after the load, then arrow steps to the end, then back to 0.
    std::vector<int> values = {-1};
    for (int value = 120; value < maximum + 120; value += 120) {
        values.push_back(std::min(value, maximum));
    }
    values.push_back(0);
    for (const int value : values) {
        if (HasFailure()) {
            break;
        }
        if (value >= 0) {
            scrollBar()->setValue(value);
        }
        const int top = value < 0 ? -30 : -value;
        // A row shows from the top of its list (105) to its bottom (405).
        std::set<int> expected;
        for (int row = 0; row < kItems; ++row) {
            const int upper = pixels(top) + pixels(105 + kPitch * row);
            const int lower = pixels(top) + pixels(405 + kPitch * row);
            if (lower > 0 && upper < viewport()->height()) {
                expected.insert(row);
            }
        }
        ASSERT_EQ(rowsWithControls(), expected) << "value " << scrollBar()->value();
        EXPECT_LE(expected.size(), 9u);
        for (const int row : expected) {
            const QLineEdit* name = box(QStringLiteral("txtItemName(%1)").arg(row));
            EXPECT_EQ(QRect(name->mapTo(viewport(), QPoint(0, 0)), name->size()),
                      QRect(57, pixels(top) + pixels(105 + kPitch * row), 152, 19))
                << "row " << row << " at value " << scrollBar()->value();
            EXPECT_EQ(control<QComboBox>(QStringLiteral("cboItem(%1)").arg(row))->currentIndex(), row % 136);
            EXPECT_EQ(box(amountBox(row))->text(), QString::number(row + 1));
        }
    }
}

TEST_F(ItemPoolTest, EditsStayWithTheirRowsAndAreWhatSaveWrites)
{
    constexpr int kItems = 100000;
    constexpr int kMiddle = kItems / 2;
    constexpr int kLast = kItems - 1;
    std::vector<ItemContents> items = NumberedItems(kItems);
    items[kMiddle + 1].itemId = 500; // shown as read, written back as read
    const BuiltSave built = openItems(items);
    const auto amountAt = [&](int row) { return built.offsets.items + 8 * static_cast<std::size_t>(row) + 4; };

    Bytes expected = built.bytes;
    typeInto(amountBox(0), QStringLiteral("1000"));
    PutInt32(expected, amountAt(0), 1000);
    typeInto(amountBox(kMiddle), QStringLiteral("&H20"));
    PutInt32(expected, amountAt(kMiddle), 32);
    pickItem(kMiddle, 17);
    PutInt32(expected, amountAt(kMiddle) - 4, 17);
    typeInto(amountBox(kLast), QStringLiteral("12abc"));
    PutInt32(expected, amountAt(kLast), 12);
    // Nothing reaches the model before "저장".
    EXPECT_EQ(m_editor->saveGame().Items[kMiddle].Amount, kMiddle + 1);

    // Each scrolled away and back shows its own edit; the rows between show
    // the model.
    const auto expectShown = [&](const char* when) {
        scrollToItemRow(0);
        EXPECT_EQ(box(amountBox(0))->text(), QStringLiteral("1000")) << when;
        EXPECT_EQ(box(amountBox(1))->text(), QStringLiteral("2")) << when;
        scrollToItemRow(kMiddle);
        EXPECT_EQ(box(amountBox(kMiddle))->text(), QStringLiteral("&H20")) << when;
        EXPECT_EQ(control<QComboBox>(QStringLiteral("cboItem(%1)").arg(kMiddle))->currentIndex(), 17) << when;
        EXPECT_EQ(box(QStringLiteral("txtItemName(%1)").arg(kMiddle))->text(), QStringLiteral("Item 17")) << when;
        EXPECT_EQ(control<QComboBox>(QStringLiteral("cboItem(%1)").arg(kMiddle + 1))->currentIndex(), -1) << when;
        EXPECT_TRUE(box(QStringLiteral("txtItemName(%1)").arg(kMiddle + 1))->text().contains(QStringLiteral("500")))
            << when;
        scrollToItemRow(kLast);
        EXPECT_EQ(box(amountBox(kLast))->text(), QStringLiteral("12abc")) << when;
    };
    expectShown("before the save");

    // Rows out of view are read from their edits, and named by their row.
    answerNext(Answer::Yes);
    clickSave();
    const std::vector<Question> questions = takeQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].text.contains(
        QStringLiteral("아이템 %1번째 줄의 수량: \"&H20\" → 32\n아이템 %2번째 줄의 수량: \"12abc\" → 12")
            .arg(kMiddle + 1)
            .arg(kLast + 1)))
        << questions[0].text.toStdString();
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(BytesLostOrChanged(expected, readSave(1)), 0u);
    // The texts stay as typed.
    expectShown("after the save");

    // "다시 읽기" drops them: the rows show the file.
    clickReread();
    scrollToItemRow(kLast);
    EXPECT_EQ(box(amountBox(kLast))->text(), QStringLiteral("12"));
    scrollToItemRow(kMiddle);
    EXPECT_EQ(box(amountBox(kMiddle))->text(), QStringLiteral("32"));
}

TEST_F(ItemPoolTest, RefusedQuantityOutOfViewNamesItsRowAndWritesNothing)
{
    const BuiltSave built = openItems(NumberedItems(1000));
    typeInto(amountBox(700), QStringLiteral("99999999999"));
    typeInto(amountBox(3), QStringLiteral("4"));
    scrollToItemRow(0);
    ASSERT_FALSE(hasControl(amountBox(700)));

    clickSave();
    const std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("아이템 701번째 줄의 수량")))
        << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("99999999999"))) << messages[0].text.toStdString();
    EXPECT_EQ(readSave(1), built.bytes);
    EXPECT_EQ(box(amountBox(700))->text(), QStringLiteral("99999999999"));
}

// Tab from the scroll bar, wherever the list stands, down through every row
// and on to the money box, Shift+Tab back: the order of a window with one
// control per row, with the focused control always wholly in view.
TEST_F(ItemPoolTest, TabWalksEveryRowInOrderAndScrollsEachIntoView)
{
    constexpr int kItems = 30;
    openItems(NumberedItems(kItems));
    activate();

    QStringList rowOrder;
    for (int row = 0; row < kItems; ++row) {
        rowOrder << QStringLiteral("cboItem(%1)").arg(row) << QStringLiteral("txtItemName(%1)").arg(row)
                 << amountBox(row);
    }
    scrollBar()->setFocus(Qt::TabFocusReason);
    scrollBar()->setValue(scrollBar()->maximum() / 2);
    QStringList visited;
    for (int step = 0; step <= rowOrder.size(); ++step) {
        press(Qt::Key_Tab);
        visited << focused();
        if (step < rowOrder.size()) {
            EXPECT_TRUE(inView(QApplication::focusWidget()));
        }
    }
    EXPECT_EQ(visited, QStringList(rowOrder) << QStringLiteral("Text1"));

    QStringList back;
    for (int step = 0; step <= rowOrder.size(); ++step) {
        press(Qt::Key_Backtab);
        back << focused();
        if (step < rowOrder.size()) {
            EXPECT_TRUE(inView(QApplication::focusWidget()));
        }
    }
    QStringList reversed(rowOrder.rbegin(), rowOrder.rend());
    EXPECT_EQ(back, reversed << QStringLiteral("VScroll1"));
}

// The wheel over the rows scrolls them and leaves the focus where it was,
// even while its row is out of view: the next Tab goes on from that row,
// and scrolling back gives the box its focus again.
TEST_F(ItemPoolTest, TheWheelLeavesTheFocusWhereItWas)
{
    openItems(NumberedItems(50));
    activate();
    QLineEdit* const quantity = box(amountBox(1));
    quantity->setFocus(Qt::TabFocusReason);
    const auto wheel = [&](int steps) {
        QWidget* const window = m_editor.get();
        const QPoint point = viewport()->rect().center();
        for (int step = 0; step < std::abs(steps); ++step) {
            QWheelEvent event(QPointF(viewport()->mapTo(window, point)), QPointF(viewport()->mapToGlobal(point)),
                              QPoint(), QPoint(0, steps > 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QSpontaneKeyEvent::setSpontaneous(&event);
            qApp->notify(window->windowHandle(), &event);
        }
    };
    wheel(20);
    ASSERT_GT(scrollBar()->value(), 2 * kViewport);
    EXPECT_FALSE(rowsWithControls().contains(1));
    EXPECT_NE(QApplication::focusWidget(), scrollBar());
    EXPECT_TRUE(m_editor->isActiveWindow());

    // Back into view: the quantity box of row 1 has the focus again.
    wheel(-20);
    ASSERT_EQ(scrollBar()->value(), 0);
    EXPECT_EQ(focused(), amountBox(1));

    // Out again, and Tab goes on from row 1 to row 2's list, scrolled in.
    wheel(20);
    const int away = scrollBar()->value();
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("cboItem(2)"));
    EXPECT_TRUE(inView(QApplication::focusWidget()));
    EXPECT_LT(scrollBar()->value(), away);
    // Shift+Tab from a row out of view goes back to the one before it.
    wheel(20);
    press(Qt::Key_Backtab);
    EXPECT_EQ(focused(), amountBox(1));
    EXPECT_TRUE(inView(QApplication::focusWidget()));
}

TEST_F(ItemPoolTest, TabFromTheLastRowInViewScrollsTheNextRowIn)
{
    openItems(NumberedItems(50));
    activate();
    // Row 6 is the last row wholly in view; row 7's list is cut by the edge.
    ASSERT_TRUE(inView(box(amountBox(6))));
    box(amountBox(6))->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("cboItem(7)"));
    EXPECT_TRUE(inView(QApplication::focusWidget()));
    // Scrolled just enough: the list's bottom (405 + 7 pitches) meets the
    // viewport's.
    EXPECT_EQ(scrollBar()->value(), 405 + 7 * kPitch - kViewport);
    typeInto(amountBox(7), QStringLiteral("5"));
    EXPECT_EQ(box(amountBox(7))->text(), QStringLiteral("5"));
}

// A click or a screen reader can focus a control that is cut by the edge of
// the viewport; it is scrolled into view. A focused row scrolled out of view
// leaves the focus with the viewport, which takes no typing, and gets it
// back when it is in view again: no one types into a box out of sight.
TEST_F(ItemPoolTest, FocusScrollsItsControlIntoViewAndLeavesARowScrolledAway)
{
    openItems(NumberedItems(50));
    activate();
    QComboBox* cut = control<QComboBox>(QStringLiteral("cboItem(7)"));
    ASSERT_FALSE(inView(cut));
    cut->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(inView(cut));

    scrollBar()->setValue(scrollBar()->maximum());
    EXPECT_FALSE(hasControl(QStringLiteral("cboItem(7)")));
    EXPECT_EQ(focused(), QStringLiteral("picItemframe"));
    press(Qt::Key_5);
    scrollBar()->setValue(0);
    EXPECT_EQ(focused(), QStringLiteral("cboItem(7)"));
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cboItem(7)"))->currentIndex(), 7);
}

// A box that showed a text too wide for it, typed or set, shows the text of
// the row it is given next as a new box given that text shows it: from its
// start, not scrolled from where the last text left it.
TEST_F(ItemPoolTest, BoxesGivenToAnotherRowShowItAsNewBoxesWould)
{
    std::vector<ItemContents> items = NumberedItems(40);
    for (std::size_t k = 0; k < items.size(); ++k) {
        items[k].itemId = k % 2 == 0 ? 136 + static_cast<std::int32_t>(k) : INT32_MIN;
        items[k].amount = k % 3 == 0 ? INT32_MAX : INT32_MIN;
    }
    // Narrow as read; the user makes them wide.
    items[0].amount = 5;
    items[1].amount = 7;
    openItems(items);
    activate();
    typeInto(amountBox(0), QStringLiteral("123456789012345"));
    typeInto(amountBox(1), QStringLiteral("-98765432109876"));
    QApplication::processEvents(); // painted, so the boxes scroll their texts

    for (const int row : {9, 10, 20, 0}) {
        scrollToItemRow(row);
        for (const int shown : rowsWithControls()) {
            for (const QString& name : {QStringLiteral("txtItemName(%1)").arg(shown), amountBox(shown)}) {
                QLineEdit* const used = box(name);
                QLineEdit fresh(used->parentWidget());
                fresh.setGeometry(used->geometry());
                fresh.setReadOnly(used->isReadOnly());
                setBoxText(&fresh, used->text());
                EXPECT_EQ(used->grab().toImage(), fresh.grab().toImage())
                    << name.toStdString() << " after scrolling to row " << row;
            }
        }
    }
}

TEST_F(ItemPoolTest, AccessibleNamesSayTheRow)
{
    openItems(NumberedItems(1000));
    scrollToItemRow(500);
    // The list with its id and the item's name.
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cboItem(500)"))->accessibleName(),
              QStringLiteral("아이템 501번째 줄 번호: %1, Item %1").arg(500 % 136));
    EXPECT_EQ(box(QStringLiteral("txtItemName(500)"))->accessibleName(), QStringLiteral("아이템 501번째 줄 이름"));
    EXPECT_EQ(box(amountBox(500))->accessibleName(), QStringLiteral("아이템 501번째 줄 수량"));
    EXPECT_TRUE(control<QLabel>(QStringLiteral("lblItem(500)"))
                    ->accessibleName()
                    .startsWith(QStringLiteral("아이템 501번째 줄")));
}

TEST_F(ItemPoolTest, MillionItemsOpenScrollToTheEndAndSaveByteForByte)
{
    constexpr int kItems = 1000000;
    const BuiltSave built = openItems(NumberedItems(kItems));
    EXPECT_EQ(scrollBar()->maximum(), kPitch * kItems + 150 - kViewport);
    EXPECT_LE(rowsWithControls().size(), 9u);

    scrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    const QString last = QString::number(kItems - 1);
    ASSERT_TRUE(hasControl(QStringLiteral("cboItem(%1)").arg(last)));
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cboItem(%1)").arg(last))->currentText(),
              QString::number((kItems - 1) % 136));
    EXPECT_EQ(box(QStringLiteral("txtItemName(%1)").arg(last))->text(),
              QStringLiteral("Item %1").arg((kItems - 1) % 136));
    EXPECT_TRUE(inView(box(amountBox(kItems - 1))));
    EXPECT_EQ(box(amountBox(kItems - 1))->text(), QString::number(kItems));

    clickSave();
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(BytesLostOrChanged(built.bytes, readSave(1)), 0u);
}

// Closing after a long list asks nothing and goes at once: what it has to
// delete is the pool's few lists, not one per item (lists sharing one model
// are deleted in quadratic time; the time itself is measured in the
// benchmarks).
TEST_F(ItemPoolTest, ClosingAfterALongListDeletesOnlyThePool)
{
    openItems(NumberedItems(100000));
    scrollToItemRow(60000);
    const QList<QComboBox*> lists = m_editor->findChildren<QComboBox*>();
    EXPECT_LE(lists.size(), 9);
    std::vector<QPointer<QComboBox>> watched(lists.begin(), lists.end());

    EXPECT_TRUE(m_editor->close());
    EXPECT_TRUE(takeQuestions().empty());
    EXPECT_FALSE(m_editor->isVisible());
    m_editor.reset();
    EXPECT_TRUE(std::all_of(watched.begin(), watched.end(), [](const auto& list) { return list.isNull(); }));
}

} // namespace
} // namespace karben::test
