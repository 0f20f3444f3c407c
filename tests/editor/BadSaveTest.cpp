// Bad and extreme saves through the window: every cut of a small save is
// refused with the previous load kept, extreme counts are refused or taken
// as empty lists, odd ids and many characters or items load and save back
// byte for byte.

#include "FaultFixture.h"

#include "savedata/SaveGame.h"
#include "support/PlainName.h"
#include "support/SaveExpect.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QScrollBar>

#include <climits>

namespace karben::test {
namespace {

class BadSaveTest : public FaultFixture {
protected:
    // Save.001 loaded, nothing edited; returns its bytes.
    Bytes loadFirstSlot()
    {
        const BuiltSave first = SmallSave();
        writeSave(1, first.bytes);
        startEditor();
        openSlot(1);
        EXPECT_TRUE(takeMessages().empty());
        return first.bytes;
    }

    // "저장" without edits must give back `original` exactly.
    void expectSavedUnchanged(int slot, const Bytes& original)
    {
        clickSave();
        EXPECT_TRUE(takeMessages().empty());
        const std::size_t lost = BytesLostOrChanged(original, readSave(slot));
        countBytesLostOrChanged(lost);
        EXPECT_EQ(lost, 0u) << SlotName(slot).toStdString();
    }
};

// Through the menu (Save.002 while Save.001 is open) and through "다시 읽기"
// (Save.001 itself), one window for all cuts.
TEST_F(BadSaveTest, EveryCutOfASmallSaveIsRefused)
{
    const BuiltSave whole = SmallSave(0);
    const std::size_t length = whole.bytes.size();
    ASSERT_EQ(length, 819u);
    writeSave(1, whole.bytes);
    startEditor();
    openSlot(1);
    ASSERT_TRUE(takeMessages().empty());
    const WindowState expected = windowState();

    for (std::size_t cut = 0; cut < length && !HasFailure(); ++cut) {
        const Bytes bytes = LayoutOf(whole.bytes, cut);
        const QString ended = QStringLiteral("파일이 %1바이트에서 끝납니다").arg(cut);
        for (const int slot : {2, 1}) {
            writeSave(slot, bytes);
            if (slot == 2) {
                openSlot(2);
            } else {
                clickReread();
            }
            EXPECT_TRUE(NamesFileAndReason(takeMessages(), SlotName(slot), ended)) << "cut at " << cut;
            EXPECT_TRUE(SameWindow(expected, windowState()))
                << "cut at " << cut << " of " << SlotName(slot).toStdString();
            EXPECT_EQ(readSave(slot), bytes) << "cut at " << cut;
        }
    }
    countBadSaves(length);

    writeSave(1, whole.bytes);
    expectSavedUnchanged(1, whole.bytes);
}

// ---- counts at the ends of the Int32 range ---------------------------------

enum class Count { Items, Characters, Extras };

struct CountCase {
    const char* label;
    Count field;
    std::int32_t value;
};

void PrintTo(const CountCase& count, std::ostream* out)
{
    *out << count.label;
}

// The small save's shape with one count replaced.
SaveShape ShapeWith(Count field, std::int32_t value)
{
    SaveShape shape{2, 1, {2}};
    switch (field) {
    case Count::Items:
        shape.itemCount = value;
        break;
    case Count::Characters:
        shape.characterCount = value;
        shape.extraCounts = value > 0 ? shape.extraCounts : std::vector<std::int32_t>{};
        break;
    case Count::Extras:
        shape.extraCounts[0] = value;
        break;
    }
    return shape;
}

class ExtremeCountTest : public BadSaveTest, public ::testing::WithParamInterface<CountCase> {
protected:
    // Another slot to open afterwards, with more rows than fit the view.
    BuiltSave writeThirdSlot()
    {
        BuiltSave third = BuildSaveFile(MakeContents(NumberedItems(12), {Character("B", 7)}, 99));
        writeSave(3, third.bytes);
        return third;
    }

    // Save.003 opened after whatever came before, as if it came first.
    void expectThirdSlotOpens(const BuiltSave& third, std::int32_t countBefore)
    {
        openSlot(3);
        EXPECT_TRUE(takeMessages().empty());
        EXPECT_EQ(title(), QStringLiteral("카르벤 에디터 by 하랑소 [Save.003]"));
        EXPECT_EQ(m_editor->previousItemCount(), countBefore);
        EXPECT_TRUE(ModelMatchesBytes(m_editor->saveGame(), third.bytes, SaveShape{12, 1, {0}}));
        const WindowState shown = windowState();
        EXPECT_TRUE(shown.itemsShown);
        ASSERT_GE(shown.rows.size(), 3);
        EXPECT_EQ(shown.rows[2], QStringLiteral("1"));
        EXPECT_EQ(shown.scrollMaximum, 12 * 345 + 150 - 2535);
        expectSavedUnchanged(3, third.bytes);
    }
};

// Every count at the ends of the Int32 range and just inside them: a count
// no file can hold is refused, a negative one is an empty list; either way
// re-reading and opening another slot afterwards work as after any save.
TEST_P(ExtremeCountTest, RefusedOrEmptyAndTheNextLoadsWork)
{
    const CountCase& wanted = GetParam();
    const Bytes first = loadFirstSlot();
    const BuiltSave third = writeThirdSlot();
    countBadSaves(1);

    if (wanted.value > 0) {
        // The small save as it is, with a count no file can hold.
        const SaveShape small{2, 1, {2}};
        const SaveOffsets at = OffsetsOf(small);
        Bytes bytes = BuildSave(small, 5);
        const std::size_t countAt = wanted.field == Count::Items ? at.itemCount
            : wanted.field == Count::Characters                  ? at.characterCount
                                                                 : at.characters[0].extraCount;
        PutInt32(bytes, countAt, wanted.value);
        writeSave(2, bytes);
        const WindowState expected = windowState();
        openSlot(2);
        EXPECT_TRUE(NamesFileAndReason(takeMessages(), QStringLiteral("Save.002"), QString::number(wanted.value)));
        EXPECT_TRUE(SameWindow(expected, windowState()));
        EXPECT_EQ(readSave(2), bytes);
        expectSavedUnchanged(1, first);

        clickReread();
        EXPECT_TRUE(takeMessages().empty());
        WindowState reread = expected;
        reread.previousItemCount = 2;
        EXPECT_TRUE(SameWindow(reread, windowState()));
        expectThirdSlotOpens(third, 2);
        return;
    }

    const SaveShape shape = ShapeWith(wanted.field, wanted.value);
    const Bytes bytes = BuildSave(shape, 5);
    writeSave(2, bytes);
    openSlot(2);
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(title(), QStringLiteral("카르벤 에디터 by 하랑소 [Save.002]"));
    EXPECT_TRUE(ModelMatchesBytes(m_editor->saveGame(), bytes, shape));
    WindowState shown = windowState();
    EXPECT_EQ(shown.itemsShown, shape.itemCount > 0);
    EXPECT_TRUE(shown.rows.isEmpty() == (shape.itemCount <= 0));
    EXPECT_EQ(shown.panels.size(), shape.characterCount > 0 ? 11 : 0);
    expectSavedUnchanged(2, bytes);

    // The count read becomes PreviousItemCount of the next load.
    clickReread();
    EXPECT_TRUE(takeMessages().empty());
    shown.previousItemCount = shape.itemCount;
    EXPECT_TRUE(SameWindow(shown, windowState()));
    expectThirdSlotOpens(third, shape.itemCount);
}

INSTANTIATE_TEST_SUITE_P(BadSaves, ExtremeCountTest,
                         ::testing::Values(CountCase{"ItemCountMax", Count::Items, INT32_MAX},
                                           CountCase{"ItemCountMin", Count::Items, INT32_MIN},
                                           CountCase{"ItemCountMinPlusOne", Count::Items, INT32_MIN + 1},
                                           CountCase{"ItemCountMinusOne", Count::Items, -1},
                                           CountCase{"CharacterCountMax", Count::Characters, INT32_MAX},
                                           CountCase{"CharacterCountMin", Count::Characters, INT32_MIN},
                                           CountCase{"CharacterCountMinPlusOne", Count::Characters, INT32_MIN + 1},
                                           CountCase{"CharacterCountMinusOne", Count::Characters, -1},
                                           CountCase{"ExtraCountMax", Count::Extras, INT32_MAX},
                                           CountCase{"ExtraCountMin", Count::Extras, INT32_MIN},
                                           CountCase{"ExtraCountMinPlusOne", Count::Extras, INT32_MIN + 1},
                                           CountCase{"ExtraCountMinusOne", Count::Extras, -1}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- ids outside the list --------------------------------------------------

class OddItemIdTest : public BadSaveTest, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(OddItemIdTest, ShowsTheIdAndWritesItBack)
{
    const std::int32_t id = GetParam();
    const BuiltSave built = BuildSaveFile(MakeContents({{3, 1}, {id, 2}, {135, 3}}, {Character("A", 1)}, 8));
    writeSave(1, built.bytes);
    startEditor();
    openSlot(1);
    countBadSaves(1);
    EXPECT_TRUE(takeMessages().empty());

    EXPECT_EQ(control<QComboBox>(QStringLiteral("cboItem(1)"))->currentIndex(), -1);
    const QString name = box(QStringLiteral("txtItemName(1)"))->text();
    EXPECT_TRUE(name.contains(QString::number(id))) << name.toStdString();
    expectSavedUnchanged(1, built.bytes);

    // Its quantity edited, the odd id still goes back as it was.
    typeInto(QStringLiteral("txtItemAmount(1)"), QStringLiteral("66"));
    Bytes expected = built.bytes;
    PutInt32(expected, built.offsets.items + 8 + 4, 66);
    expectSavedUnchanged(1, expected);
}

INSTANTIATE_TEST_SUITE_P(BadSaves, OddItemIdTest, ::testing::Values(-1, 136, INT32_MAX), [](const auto& info) {
    return info.param < 0 ? "Minus" + std::to_string(-info.param) : std::to_string(info.param);
});

// ---- more characters than panels -------------------------------------------

class ManyCharactersTest : public BadSaveTest, public ::testing::WithParamInterface<int> {};

TEST_P(ManyCharactersTest, ShowsFiveAndWritesEveryRecordBack)
{
    const int count = GetParam();
    std::vector<CharacterContents> characters;
    for (int i = 0; i < count; ++i) {
        characters.push_back(Character("C" + std::to_string(i), 100 * i, i % 3));
    }
    const BuiltSave built = BuildSaveFile(MakeContents(NumberedItems(3), characters, 5));
    writeSave(1, built.bytes);
    startEditor();
    openSlot(1);
    countBadSaves(1);

    const std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("캐릭터가 %1명").arg(count)))
        << messages[0].text.toStdString();
    const WindowState shown = windowState();
    ASSERT_EQ(shown.panels.size(), 5 * 11);
    for (int panel = 0; panel < 5; ++panel) {
        EXPECT_EQ(shown.panels[11 * panel], QStringLiteral("C%1").arg(panel));
    }
    expectSavedUnchanged(1, built.bytes);

    // The last panel edited: only its value changes, the hidden records stay.
    typeInto(QStringLiteral("txtVal1(61)"), QStringLiteral("123"));
    Bytes expected = built.bytes;
    PutInt32(expected, built.offsets.characters[4].values + 4 * 9, 123);
    expectSavedUnchanged(1, expected);
}

INSTANTIATE_TEST_SUITE_P(BadSaves, ManyCharactersTest, ::testing::Values(6, 100),
                         [](const auto& info) { return "Characters" + PlainNumber(info.param); });

// ---- a long item list ------------------------------------------------------

TEST_F(BadSaveTest, FiveThousandItemsLoadScrollAndSave)
{
    constexpr int kItems = 5000;
    const BuiltSave built = BuildSaveFile(MakeContents(NumberedItems(kItems), {Character("A", 1)}, 8));
    writeSave(1, built.bytes);
    startEditor();
    openSlot(1);
    // As the event loop would between the load and the next command. Left
    // queued, the events of 20,000 new controls are scanned again for every
    // control removed when the window closes.
    QCoreApplication::sendPostedEvents();
    countBadSaves(1);
    EXPECT_TRUE(takeMessages().empty());
    ASSERT_TRUE(ModelMatchesBytes(m_editor->saveGame(), built.bytes, SaveShape{kItems, 1, {0}}));

    const QString lastRow = QStringLiteral("txtItemAmount(%1)").arg(kItems - 1);
    auto* scroll = control<QScrollBar>(QStringLiteral("VScroll1"));
    scroll->triggerAction(QAbstractSlider::SliderToMaximum);
    ASSERT_TRUE(hasControl(lastRow));
    EXPECT_FALSE(hasControl(QStringLiteral("txtItemAmount(%1)").arg(kItems)));
    const auto* viewport = control<QWidget>(QStringLiteral("picItemframe"));
    const QLineEdit* last = box(lastRow);
    const QRect inViewport(last->mapTo(viewport, QPoint(0, 0)), last->size());
    EXPECT_TRUE(viewport->rect().contains(inViewport)) << inViewport.y() << " of " << viewport->height();
    EXPECT_EQ(last->text(), QString::number(kItems));
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cboItem(%1)").arg(kItems - 1))->currentText(),
              QString::number((kItems - 1) % 136));

    expectSavedUnchanged(1, built.bytes);
    typeInto(lastRow, QStringLiteral("77"));
    Bytes expected = built.bytes;
    PutInt32(expected, built.offsets.items + 8 * (kItems - 1) + 4, 77);
    expectSavedUnchanged(1, expected);
}

} // namespace
} // namespace karben::test
