// A character panel and the money box alone: what they show of a model, what
// they give back, and what counts as an edit.

#include "editor/characters/CharacterPanel.h"
#include "SaveBuilders.h"
#include "editor/characters/MoneyBox.h"
#include "editor/form/BoxText.h"
#include "support/QStringPrint.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace karben::test {
namespace {

// Tests the character panel and the money box without the editor window, each built on a bare
// parent widget. A test shows a model record, changes the line edits by their object names, and
// then asks the widget for its edits or for the values to write. The order matters: rememberShown
// sets the state that hasEdits compares with, so it follows showing. Reading back goes through
// collect, which appends to a list of field edits and leaves the reason in a BoxReading when it
// refuses a text. Records made here count up from a base, so value j is base + j and a swapped box
// is noticed.
CharacterRecord Named(const std::string& nameBytes, std::int32_t base)
{
    CharacterRecord character;
    std::copy(nameBytes.begin(), nameBytes.end(), character.Name.begin());
    for (std::size_t j = 0; j < character.Stats.Values.size(); ++j) {
        character.Stats.Values[j] = base + static_cast<std::int32_t>(j);
    }
    return character;
}

// The parent widget is a member, so it outlives the panels that the tests create as locals.
class CharacterPanelTest : public ::testing::Test {
protected:
    // Gives null when there is no such box, which the first test uses to check where a panel's
    // boxes end.
    [[nodiscard]] QLineEdit* box(int index) const
    {
        return m_client.findChild<QLineEdit*>(QStringLiteral("txtVal1(%1)").arg(index));
    }

    QWidget m_client;
};

// Panel 1: txtVal1(13) to txtVal1(22), the name from CP949, the repeated
// captions named by their place.
TEST_F(CharacterPanelTest, ShowsItsCharacterInItsOwnBoxes)
{
    CharacterPanel panel(1, &m_client);
    // A child counts as visible only while its parents are shown. Without this the frame would
    // stay invisible even after showCharacter.
    m_client.show();
    auto* const frame = m_client.findChild<QGroupBox*>(QStringLiteral("Frame1(1)"));
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->isVisible());
    panel.showCharacter(Named(kArin, -5));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->title(), QStringLiteral("아린"));
    // Panel n starts at box 13 * n but has ten boxes, so panel 1 fills 13 to 22 with -5 to 4, and
    // 23 does not exist.
    for (int j = 0; j < 10; ++j) {
        ASSERT_NE(box(13 + j), nullptr) << j;
        EXPECT_EQ(box(13 + j)->text(), QString::number(-5 + j)) << j;
    }
    EXPECT_EQ(box(23), nullptr);
    EXPECT_EQ(box(12), nullptr);
    // The spoken number counts from 1, so panel 1 is character 2. The third box carries its place
    // because its caption is repeated; DEX below needs none.
    EXPECT_EQ(box(13 + 2)->accessibleName(), QStringLiteral("캐릭터 2 아린: 현재 AP (위에서 3번째)"));
    EXPECT_EQ(box(13 + 9)->accessibleName(), QStringLiteral("캐릭터 2 아린: DEX"));
    panel.hideCharacter();
    EXPECT_FALSE(frame->isVisible());
}

// Collecting works with the parent never shown. The values 100 to 109 must come back in box order,
// each with the pointer for character 3.
TEST_F(CharacterPanelTest, GivesBackItsTenValuesAndNamesARefusedBox)
{
    CharacterPanel panel(3, &m_client);
    panel.showCharacter(Named(kArin, 100));
    BoxReading reading;
    std::vector<FieldEdit> edits;
    ASSERT_TRUE(panel.collect(reading, edits));
    ASSERT_EQ(edits.size(), 10U);
    for (std::size_t j = 0; j < edits.size(); ++j) {
        EXPECT_EQ(edits[j].pointer, CharacterValuePointer(3, j));
        EXPECT_EQ(edits[j].value, 100 + static_cast<std::int64_t>(j));
    }

    // Box 3 * 13 + 1 = 40 is the panel's second, and the number does not fit 32 bits. The first
    // value has been appended by then, so one edit remains although collect returns false.
    box(3 * 13 + 1)->setText(QStringLiteral("99999999999"));
    BoxReading refused;
    edits.clear();
    EXPECT_FALSE(panel.collect(refused, edits));
    EXPECT_EQ(edits.size(), 1U);
    EXPECT_TRUE(refused.refusal().contains(QStringLiteral("캐릭터 4 \"최대 HP\"(위에서 2번째)")))
        << refused.refusal().toStdString();
}

TEST_F(CharacterPanelTest, AnEditIsWhatDiffersFromTheLastShown)
{
    CharacterPanel panel(0, &m_client);
    panel.showCharacter(Named(kArin, 1));
    panel.rememberShown();
    QSignalSpy edited(&panel, &CharacterPanel::edited);
    EXPECT_FALSE(panel.hasEdits());
    // Base 1 puts 5 into box 4. Typing 7 differs from that and 5 does not, so hasEdits compares
    // texts and does not remember that a change happened.
    box(4)->setText(QStringLiteral("7"));
    EXPECT_TRUE(panel.hasEdits());
    EXPECT_EQ(edited.count(), 1);
    box(4)->setText(QStringLiteral("5"));
    EXPECT_FALSE(panel.hasEdits());
}

// What a load shows is not an edit: the window takes it as shown once the
// load has shown everything, so showing emits nothing; a change after it does.
TEST_F(CharacterPanelTest, ShowingIsNotAnEdit)
{
    CharacterPanel panel(0, &m_client);
    QSignalSpy panelEdited(&panel, &CharacterPanel::edited);
    panel.showCharacter(Named(kArin, 1));
    EXPECT_EQ(panelEdited.count(), 0);
    // setText counts as a change here, so the missing signal above comes from showCharacter itself
    // and not from how the text was set.
    box(4)->setText(QStringLiteral("7"));
    EXPECT_EQ(panelEdited.count(), 1);

    MoneyBox money(&m_client);
    QSignalSpy moneyEdited(&money, &MoneyBox::edited);
    SaveGame game;
    game.Header.Money = 12;
    money.showMoney(game);
    EXPECT_EQ(moneyEdited.count(), 0);
    m_client.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("13"));
    EXPECT_EQ(moneyEdited.count(), 1);
}

// The count is signed because it is taken as the file gives it and may be negative.
struct ShownCase {
    std::int32_t count;
    std::size_t records;
    int shown;
};

// The count as read, the records there are, and five panels.
TEST(ShownCharactersTest, NoMoreThanTheCountTheRecordsAndThePanels)
{
    // The result is the smallest of the three limits and not below zero: a count of 4 with 2
    // records shows 2, 9 with 9 shows 5, and INT32_MIN with 5 shows none.
    for (const ShownCase& c : {ShownCase{3, 3, 3}, ShownCase{-1, 0, 0}, ShownCase{0, 2, 0}, ShownCase{9, 9, 5},
                               ShownCase{4, 2, 2}, ShownCase{INT32_MIN, 5, 0}}) {
        SaveGame game;
        game.CharacterCount = c.count;
        game.Characters.resize(c.records);
        EXPECT_EQ(shownCharacters(game, 5), c.shown) << c.count << ' ' << c.records;
    }
}

TEST(MoneyBoxTest, ShowsGivesBackAndTellsAnEdit)
{
    QWidget client;
    MoneyBox money(&client);
    auto* const box = client.findChild<QLineEdit*>(QStringLiteral("Text1"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(money.tabStop(), box);
    SaveGame game;
    // The lowest 32-bit value must show with its sign and all ten digits.
    game.Header.Money = INT32_MIN;
    money.showMoney(game);
    money.rememberShown();
    EXPECT_EQ(box->text(), QStringLiteral("-2147483648"));
    EXPECT_FALSE(money.hasEdits());

    box->setText(QStringLiteral("1500"));
    EXPECT_TRUE(money.hasEdits());
    BoxReading reading;
    std::vector<FieldEdit> edits;
    ASSERT_TRUE(money.collect(reading, edits));
    ASSERT_EQ(edits.size(), 1U);
    EXPECT_EQ(edits[0].pointer, MoneyPointer());
    EXPECT_EQ(edits[0].value, 1500);

    // One more than INT32_MAX, so the box is refused and the refusal names it by its caption.
    box->setText(QStringLiteral("2147483648"));
    BoxReading refused;
    EXPECT_FALSE(money.collect(refused, edits));
    EXPECT_TRUE(refused.refusal().contains(QStringLiteral("\"소지금\""))) << refused.refusal().toStdString();
}

} // namespace
} // namespace karben::test
