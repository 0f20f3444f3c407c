// "모든 수량 바꾸기…" in the item rows' context menu: one text for every
// row's quantity, in view or not, treated as typed by the title, by "저장"
// with its message and question, and by "다시 읽기"; Cancel changes nothing.

#include "EditorTest.h"
#include "editor/form/BoxText.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace karben::test {
namespace {

// Drives the editor window through the change of all quantities and compares box texts, window
// title and the bytes of the save. The fixture answers the text question through a sink that hands
// out one prepared answer, so a test goes through giveAllAmounts, which prepares the answer,
// triggers the menu entry and checks that one question came. Expected saves are copies of the
// loaded bytes with single numbers patched in, so a change to any other byte fails too. Two tests
// put another sink, or the real dialog, in its place and trigger the entry themselves, because
// giveAllAmounts counts on the fixture's sink.
QString amountBox(int row)
{
    return QStringLiteral("txtItemAmount(%1)").arg(row);
}

// An item record takes 8 bytes, with the amount in its last four: row 2's amount lies at items + 8
// * 2 + 4 = items + 20, and its item number 4 bytes before that.
std::size_t amountAt(const BuiltSave& built, int row)
{
    return built.offsets.items + 8 * static_cast<std::size_t>(row) + 4;
}

// Holds the text question sink for the length of a test. The helpers below open the row menu and
// answer its question without a dialog.
class AllAmountsTest : public EditorTest {
protected:
    // The sink captures this, so it must not outlive the fixture; the destructor puts the earlier
    // one back.
    AllAmountsTest()
    {
        m_previousTextSink =
            setTextQuestionSink([this](QWidget*, const TextQuestion& question) -> std::optional<QString> {
                m_textQuestions.push_back(question);
                // With no answer prepared the question itself is the failure. Returning nothing
                // then acts as Cancel, so the test goes on instead of waiting for input.
                if (!m_textAnswer) {
                    ADD_FAILURE() << "unexpected text question: " << question.text.toStdString();
                    return std::nullopt;
                }
                // The exchange uses the answer up: a second question without a new answer ends in
                // the failure above.
                return *std::exchange(m_textAnswer, std::nullopt);
            });
    }
    // Restores the sink that the constructor found, even when a test has set another one since,
    // because those tests discard what setTextQuestionSink returns.
    ~AllAmountsTest() override { (void)setTextQuestionSink(std::move(m_previousTextSink)); }

    // The row menu of `control`, opened as a right click opens it.
    QMenu* rowMenu(QWidget* control)
    {
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
        // sendEvent delivers the event before it returns, so the popup can be looked up right
        // after it.
        QApplication::sendEvent(control, &click);
        return openedMenu();
    }

    // Gives null for a popup with another name, so a different context menu is not taken for the
    // row menu.
    static QMenu* openedMenu()
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr && menu->objectName() == QStringLiteral("itemRowMenu") ? menu : nullptr;
    }

    // Accepts null, so a menu that did not open shows up as a missing entry in the caller's
    // assertion and not as a crash.
    static QAction* allAmountsEntry(QMenu* menu)
    {
        return menu == nullptr ? nullptr : menu->findChild<QAction*>(QStringLiteral("mnuAllAmounts"));
    }

    // Right click on row `row`'s quantity, "모든 수량 바꾸기…", and the answer
    // (nothing: Cancel or Escape).
    void giveAllAmounts(int row, std::optional<QString> answer)
    {
        QAction* entry = allAmountsEntry(rowMenu(box(amountBox(row))));
        // A failed ASSERT leaves only this helper; the calling test runs on with its own checks.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->text(), QStringLiteral("모든 수량 바꾸기…"));
        // Even an empty answer fills the outer optional, so Cancel stays distinct from no answer
        // prepared. It has to be set before trigger(), which asks the question before it returns.
        m_textAnswer = std::move(answer);
        entry->trigger();
        // Triggering the action from code does not close the popup. Left open, it would still be
        // the active popup for whatever the test does next.
        qobject_cast<QMenu*>(entry->parent())->hide();
        ASSERT_EQ(m_textQuestions.size(), 1u);
        EXPECT_TRUE(m_textQuestions.back().text.contains(QStringLiteral("수량을 무엇으로 바꿀까요?")));
        m_textQuestions.clear();
    }

    // The answer to the next text question; an empty inner one is Cancel.
    std::optional<std::optional<QString>> m_textAnswer;
    // Questions caught by the sink. giveAllAmounts empties the list after its check, so its count
    // of one holds again on the next call.
    std::vector<TextQuestion> m_textQuestions;

private:
    TextQuestionSink m_previousTextSink;
};

TEST_F(AllAmountsTest, EveryQuantityTakesTheTextAndSaveWritesOnlyTheAmounts)
{
    const BuiltSave built = openItems({{4, 40}, {5, 50}, {6, 60}});
    giveAllAmounts(1, QStringLiteral("99"));
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(box(amountBox(row))->text(), QStringLiteral("99"));
    }
    EXPECT_EQ(title(), LoadedTitle(1, true));

    clickSave();
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_TRUE(takeQuestions().empty());
    // Starts from the original bytes: only the three amounts may differ, the item numbers 4, 5 and
    // 6 included in what must stay.
    Bytes expected = built.bytes;
    for (int row = 0; row < 3; ++row) {
        PutInt32(expected, amountAt(built, row), 99);
    }
    EXPECT_EQ(readSave(1), expected);
    EXPECT_EQ(title(), LoadedTitle(1));
    EXPECT_EQ(box(amountBox(2))->text(), QStringLiteral("99"));
}

TEST_F(AllAmountsTest, CancelChangesNothing)
{
    const BuiltSave built = openItems({{4, 40}, {5, 50}, {6, 60}});
    // An edit made before the cancelled question, which has to survive it.
    typeInto(amountBox(0), QStringLiteral("7"));
    giveAllAmounts(2, std::nullopt);
    EXPECT_EQ(box(amountBox(0))->text(), QStringLiteral("7"));
    EXPECT_EQ(box(amountBox(1))->text(), QStringLiteral("50"));
    EXPECT_EQ(box(amountBox(2))->text(), QStringLiteral("60"));
    // With 40 typed back the title must show no edit, so the cancelled change left nothing behind
    // that still counts as one.
    typeInto(amountBox(0), QStringLiteral("40"));
    EXPECT_EQ(title(), LoadedTitle(1));
    EXPECT_EQ(readSave(1), built.bytes);
}

// As if typed into each box: the same texts as loaded are no edit, one box
// typed back after the change is one edit less.
TEST_F(AllAmountsTest, TheTitleTellsEditsAsIfTyped)
{
    openItems({{4, 5}, {5, 5}, {6, 5}});
    giveAllAmounts(0, QStringLiteral("5"));
    EXPECT_EQ(title(), LoadedTitle(1));
    giveAllAmounts(0, QStringLiteral("6"));
    EXPECT_EQ(title(), LoadedTitle(1, true));
    // Three boxes differ from the loaded 5 at this point. Two typed back leave one edit, and the
    // title clears only with the third.
    typeInto(amountBox(0), QStringLiteral("5"));
    typeInto(amountBox(1), QStringLiteral("5"));
    EXPECT_EQ(title(), LoadedTitle(1, true));
    typeInto(amountBox(2), QStringLiteral("5"));
    EXPECT_EQ(title(), LoadedTitle(1));

    // After a save the saved texts are what later edits are told by.
    giveAllAmounts(1, QStringLiteral("9"));
    // The save then holds 9, 3, 9. Typing 9 into row 1 is an edit although it equals the text
    // given to all rows, and 3 is none.
    typeInto(amountBox(1), QStringLiteral("3"));
    clickSave();
    EXPECT_EQ(title(), LoadedTitle(1));
    typeInto(amountBox(1), QStringLiteral("9"));
    EXPECT_EQ(title(), LoadedTitle(1, true));
    typeInto(amountBox(1), QStringLiteral("3"));
    EXPECT_EQ(title(), LoadedTitle(1));
    // Rows 0 and 2 already hold 9 in the save, so row 1 alone, 3 to 9, makes the title show an
    // edit.
    giveAllAmounts(1, QStringLiteral("9"));
    EXPECT_EQ(title(), LoadedTitle(1, true));
}

TEST_F(AllAmountsTest, ASurprisingTextIsAskedAtSaveAndARefusedOneStopsIt)
{
    const BuiltSave built = openItems({{4, 40}, {5, 50}, {6, 60}});
    // The number is read up to the comma, so "1,000" would be saved as 1. That is why the save
    // asks first and shows both values.
    giveAllAmounts(0, QStringLiteral("1,000"));
    // Nothing is written before "저장".
    EXPECT_EQ(readSave(1), built.bytes);
    // No must leave both the file and the pending edit alone, so that the same save can be tried
    // again below.
    answerNext(Answer::No);
    clickSave();
    std::vector<Question> asked = takeQuestions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("아이템 1번째 줄의 수량: \"1,000\" → 1")));
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("아이템 3번째 줄의 수량: \"1,000\" → 1")));
    EXPECT_EQ(readSave(1), built.bytes);
    EXPECT_EQ(title(), LoadedTitle(1, true));

    answerNext(Answer::Yes);
    clickSave();
    EXPECT_EQ(takeQuestions().size(), 1u);
    Bytes expected = built.bytes;
    for (int row = 0; row < 3; ++row) {
        PutInt32(expected, amountAt(built, row), 1);
    }
    EXPECT_EQ(readSave(1), expected);

    // Larger than a 32-bit amount can hold (at most 2147483647). All three rows have this text,
    // yet one message is expected, naming the first, and the file keeps the amounts of 1.
    giveAllAmounts(0, QStringLiteral("99999999999"));
    clickSave();
    const std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              refusedNumberMessage(QStringLiteral("아이템 1번째 줄의 수량"), QStringLiteral("99999999999")));
    EXPECT_EQ(readSave(1), expected);
}

// A row typed in after the change keeps its own text; "다시 읽기" drops both.
TEST_F(AllAmountsTest, ATypedRowKeepsItsTextAndRereadDropsAll)
{
    const BuiltSave built = openItems({{4, 40}, {5, 50}, {6, 60}});
    // The order matters: 11 is typed before the change and gets replaced by 20, while 21 is typed
    // after it and stays. The item picked in row 2 is no quantity and must survive the change.
    typeInto(amountBox(1), QStringLiteral("11"));
    pickItem(2, 9);
    giveAllAmounts(0, QStringLiteral("20"));
    EXPECT_EQ(box(amountBox(1))->text(), QStringLiteral("20"));
    typeInto(amountBox(2), QStringLiteral("21"));
    clickSave();
    Bytes expected = built.bytes;
    PutInt32(expected, amountAt(built, 0), 20);
    PutInt32(expected, amountAt(built, 1), 20);
    PutInt32(expected, amountAt(built, 2), 21);
    // Four bytes before the amount is the item number of the same record, here the picked 9.
    PutInt32(expected, amountAt(built, 2) - 4, 9);
    EXPECT_EQ(readSave(1), expected);

    giveAllAmounts(0, QStringLiteral("30"));
    answerNext(Answer::Reread); // the change is an edit like any: reading again asks first
    clickReread();
    EXPECT_EQ(takeQuestions().size(), 1u);
    EXPECT_EQ(title(), LoadedTitle(1));
    EXPECT_EQ(box(amountBox(0))->text(), QStringLiteral("20"));
    EXPECT_EQ(box(amountBox(2))->text(), QStringLiteral("21"));

    // Opening a slot over the change asks first, as over any edit.
    giveAllAmounts(0, QStringLiteral("30"));
    answerNext(Answer::Cancel);
    openSlot(1);
    EXPECT_EQ(takeQuestions().size(), 1u);
    EXPECT_EQ(box(amountBox(2))->text(), QStringLiteral("30"));
}

// A screen reader can reach the menu and the buttons past the question: no
// load runs under it, and the answer goes to the rows it was asked for.
TEST_F(AllAmountsTest, NoLoadRunsUnderTheQuestion)
{
    // Slot 2 has one row and slot 1 two, so a load that slipped through would show in ItemCount
    // and in the file name.
    writeSave(2, BuildSaveFile(MakeContents({{1, 1}})).bytes);
    const BuiltSave built = openItems({{4, 40}, {5, 50}});
    (void)setTextQuestionSink([this](QWidget*, const TextQuestion&) -> std::optional<QString> {
        // Menu indices count from 0, so mnuOpenFile(1) is slot 2. Both attempts run while the
        // question is still waiting for its answer.
        control<QAction>(QStringLiteral("mnuOpenFile(1)"))->trigger();
        clickReread();
        return QStringLiteral("3");
    });
    QMenu* menu = rowMenu(box(amountBox(0)));
    ASSERT_NE(allAmountsEntry(menu), nullptr);
    allAmountsEntry(menu)->trigger();
    menu->hide();
    EXPECT_EQ(m_editor->currentFile(), "Save.001");
    EXPECT_EQ(m_editor->saveGame().ItemCount, 2);
    EXPECT_EQ(box(amountBox(1))->text(), QStringLiteral("3"));
    EXPECT_EQ(title(), LoadedTitle(1, true));
    EXPECT_TRUE(takeQuestions().empty());
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(readSave(1), built.bytes);
}

// The real question box: its texts, Escape changing nothing, Enter taking
// what was typed.
TEST_F(AllAmountsTest, TheQuestionBoxTakesEnterAndEscape)
{
    openItems({{4, 40}, {5, 50}});
    (void)setTextQuestionSink({});
    // Triggers the entry with the real dialog, types into it and ends it with the given key, then
    // checks the texts that were seen while it was open.
    const auto answerWith = [this](const QString& typed, Qt::Key key) {
        QStringList buttons;
        QString asked;
        // Queued before the trigger, because the modal dialog blocks there; the timer fires inside
        // the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                ADD_FAILURE() << "no question box";
                return;
            }
            asked = box->labelText();
            for (const QPushButton* button : box->findChildren<QPushButton*>()) {
                buttons << button->text();
            }
            auto* line = box->findChild<QLineEdit*>();
            // Selected first, so the typed text replaces whatever the line already holds.
            line->selectAll();
            QTest::keyClicks(line, typed);
            QTest::keyClick(line, key);
        });
        QMenu* menu = rowMenu(box(amountBox(1)));
        ASSERT_NE(allAmountsEntry(menu), nullptr);
        allAmountsEntry(menu)->trigger();
        menu->hide();
        EXPECT_EQ(asked, QStringLiteral("모든 아이템(2줄)의 수량을 무엇으로 바꿀까요?"));
        // The order of dialog buttons depends on platform and style, so they are compared sorted.
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("취소"), QStringLiteral("확인")}));
    };
    // Text is typed before Escape too, so this shows that typed text is dropped and not merely
    // that an empty answer is ignored.
    answerWith(QStringLiteral("12"), Qt::Key_Escape);
    EXPECT_EQ(box(amountBox(0))->text(), QStringLiteral("40"));
    EXPECT_EQ(title(), LoadedTitle(1));
    answerWith(QStringLiteral("12"), Qt::Key_Return);
    EXPECT_EQ(box(amountBox(0))->text(), QStringLiteral("12"));
    EXPECT_EQ(box(amountBox(1))->text(), QStringLiteral("12"));
    EXPECT_EQ(title(), LoadedTitle(1, true));
}

TEST_F(AllAmountsTest, TheMenuKeyAndShiftF10OpenTheMenuOnEveryControlOfARow)
{
    openItems({{4, 40}, {5, 50}});
    for (const QString& name : {amountBox(1), QStringLiteral("txtItemName(1)"), QStringLiteral("cboItem(1)")}) {
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}}) {
            QWidget* target = control<QWidget>(name);
            target->setFocus();
            QTest::keyClick(target, key, modifiers);
            QMenu* menu = openedMenu();
            ASSERT_NE(allAmountsEntry(menu), nullptr) << name.toStdString();
            // Closed before the next round; otherwise openedMenu could find this popup and hide a
            // key that opens nothing.
            menu->hide();
        }
    }
    // The quantity box keeps its own entries above.
    QMenu* menu = rowMenu(box(amountBox(0)));
    ASSERT_NE(menu, nullptr);
    EXPECT_GT(menu->actions().size(), 2);
    menu->hide();
}

TEST_F(AllAmountsTest, AMillionItemsTakeTheTextInViewAndOutAndSaveOnlyTheAmounts)
{
    constexpr int kItems = 1000000;
    const BuiltSave built = openItems(NumberedItems(kItems));
    giveAllAmounts(0, QStringLiteral("1,000"));
    EXPECT_EQ(title(), LoadedTitle(1, true));
    // The last row and the middle one lie far outside the view in which the change was made.
    EXPECT_EQ(box(amountBox(kItems - 1))->text(), QStringLiteral("1,000"));
    EXPECT_EQ(box(amountBox(kItems / 2))->text(), QStringLiteral("1,000"));

    answerNext(Answer::No);
    clickSave();
    std::vector<Question> asked = takeQuestions();
    ASSERT_EQ(asked.size(), 1u);
    // The question lists 20 boxes and sums up the rest: 1000000 - 20 = 999980.
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("외 %1칸").arg(kItems - 20)));
    EXPECT_EQ(readSave(1), built.bytes);

    // Replaces the refused text in all rows. 77 reads back exactly as typed, so this save goes
    // through without a question.
    giveAllAmounts(0, QStringLiteral("77"));
    clickSave();
    EXPECT_TRUE(takeQuestions().empty());
    EXPECT_TRUE(takeMessages().empty());
    Bytes expected = built.bytes;
    for (int row = 0; row < kItems; ++row) {
        PutInt32(expected, amountAt(built, row), 77);
    }
    EXPECT_EQ(readSave(1), expected);
    EXPECT_EQ(title(), LoadedTitle(1));
}

} // namespace
} // namespace karben::test
