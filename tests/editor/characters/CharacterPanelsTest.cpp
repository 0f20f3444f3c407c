// The character panels and the money box: names from CP949, one panel per
// character, and more characters than panels.

#include "EditorTest.h"

#include <QGroupBox>

namespace karben::test {
namespace {

// Loads whole save files into the editor and checks which character panels appear, what they hold
// and what a save writes back. Saves are built in memory with chosen names and values, opened
// through their slot, and compared byte by byte after saving. The window has five panels that are
// reused between loads, so the tests cover fewer characters than panels as well as more. Box
// numbers follow the panel: the first value of panel n is txtVal1(13 * n).
class CharacterPanelsTest : public EditorTest {
protected:
    // Asks whether a frame would be visible within the window, so the answer does not depend on
    // the window itself being shown. Captions come in panel order.
    [[nodiscard]] QStringList shownPanels() const
    {
        QStringList captions;
        for (int panel = 0; panel < 5; ++panel) {
            const auto* frame = control<QGroupBox>(QStringLiteral("Frame1(%1)").arg(panel));
            if (frame->isVisibleTo(m_editor.get())) {
                captions << frame->title();
            }
        }
        return captions;
    }
};

TEST_F(CharacterPanelsTest, NamesAndValuesFillTheirPanels)
{
    // A name of 40 non-zero bytes is shown whole; bytes after a zero are not.
    std::string afterZero = "AB";
    // Appended as a character, because a string made from one literal would end at the zero and
    // lose the hidden part.
    afterZero += '\0';
    afterZero += "hidden";
    const std::vector<CharacterContents> characters = {Character(kArin, -3), Character(std::string(40, 'Z'), 100),
                                                       Character(afterZero, 7)};
    writeSave(1, BuildSaveFile(MakeContents({}, characters, 513)).bytes);
    startEditor();
    openSlot(1);

    EXPECT_EQ(shownPanels(),
              (QStringList{QStringLiteral("아린"), QString(40, QLatin1Char('Z')), QStringLiteral("AB")}));
    EXPECT_EQ(box(QStringLiteral("Text1"))->text(), QStringLiteral("513"));
    // Panel 0 counts from -3 to 6 and panel 1 from 100 to 109, so a value in the wrong box or
    // panel shows up.
    for (int j = 0; j < 10; ++j) {
        EXPECT_EQ(box(QStringLiteral("txtVal1(%1)").arg(j))->text(), QString::number(-3 + j));
        EXPECT_EQ(box(QStringLiteral("txtVal1(%1)").arg(13 + j))->text(), QString::number(100 + j));
    }
    EXPECT_TRUE(takeMessages().empty());
}

// Text wider than its box is shown from its start, not its end.
TEST_F(CharacterPanelsTest, LongNumbersShowTheirFirstDigits)
{
    CharacterContents character = Character(kArin, 0);
    character.values[0] = INT32_MIN;
    character.values[1] = INT32_MAX;
    writeSave(1, BuildSaveFile(MakeContents({}, {character}, INT32_MIN)).bytes);
    startEditor();
    openSlot(1);
    for (const QString& name : {QStringLiteral("Text1"), QStringLiteral("txtVal1(0)"), QStringLiteral("txtVal1(1)")}) {
        const QLineEdit* shown = box(name);
        // A line edit scrolls to keep its cursor in view, and setting a text leaves the cursor at
        // the end. It has to be at 0 for the first digits to show.
        EXPECT_EQ(shown->cursorPosition(), 0) << name.toStdString();
        // These numbers have 10 or 11 characters, so this confirms that the text is whole and not
        // cut to the box.
        EXPECT_GT(shown->text().size(), 9) << name.toStdString();
    }
}

// Slots with five, two and no characters are opened in turn, so panels filled by one load must be
// hidden by a later one.
TEST_F(CharacterPanelsTest, FewerCharactersHidePanelsAndCollectOnlyTheShown)
{
    std::vector<CharacterContents> five;
    for (int i = 0; i < 5; ++i) {
        five.push_back(Character("F" + std::to_string(i), 10 * i));
    }
    writeSave(1, BuildSaveFile(MakeContents({}, five)).bytes);
    const Bytes two = BuildSaveFile(MakeContents({}, {Character("T0", 1), Character("T1", 2)})).bytes;
    writeSave(2, two);
    const Bytes none = BuildSaveFile(MakeContents({}, {}, 64)).bytes;
    writeSave(3, none);
    startEditor();

    openSlot(1);
    EXPECT_EQ(shownPanels().size(), 5);
    openSlot(2);
    EXPECT_EQ(shownPanels(), (QStringList{QStringLiteral("T0"), QStringLiteral("T1")}));
    // The hidden panels keep old texts that nothing reads, even unreadable ones.
    EXPECT_EQ(box(QStringLiteral("txtVal1(26)"))->text(), QStringLiteral("20"));
    // Box 26 is the first of panel 2, which slot 2 leaves hidden with slot 1's 20 in it. The text
    // would be no valid value, yet the save gives no message and the file keeps its bytes, so
    // hidden panels are not collected.
    typeInto(QStringLiteral("txtVal1(26)"), QStringLiteral("1E99"));
    clickSave();
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(readSave(2), two);

    openSlot(3);
    EXPECT_TRUE(shownPanels().isEmpty());
    EXPECT_EQ(box(QStringLiteral("Text1"))->text(), QStringLiteral("64"));
    // The money can still be edited and saved with no character at all; the four bytes at offset
    // 97 are the whole difference.
    typeInto(QStringLiteral("Text1"), QStringLiteral("65"));
    clickSave();
    Bytes expected = none;
    PutInt32(expected, 97, 65);
    EXPECT_EQ(readSave(3), expected);
}

TEST_F(CharacterPanelsTest, MoreThanFiveShowsFiveTellsOnceAndKeepsTheRest)
{
    std::vector<CharacterContents> seven;
    for (int i = 0; i < 7; ++i) {
        seven.push_back(Character("S" + std::to_string(i), 1000 * i));
    }
    const BuiltSave built = BuildSaveFile(MakeContents(NumberedItems(2), seven));
    writeSave(1, built.bytes);
    startEditor();

    // The first pass opens the slot and the second reads it again. Each load gives one message
    // with the total, 7, and the number left out, 7 - 5 = 2.
    for (int load = 0; load < 2; ++load) {
        load == 0 ? openSlot(1) : clickReread();
        const std::vector<CaughtMessage> messages = takeMessages();
        ASSERT_EQ(messages.size(), 1u) << "load " << load;
        EXPECT_TRUE(messages[0].text.contains(QStringLiteral("7명"))) << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.contains(QStringLiteral("2명"))) << messages[0].text.toStdString();
        EXPECT_EQ(shownPanels().size(), 5);
        // Box 52 = 4 * 13 is the first of the last panel, where character 4 starts at 4 * 1000.
        EXPECT_EQ(box(QStringLiteral("txtVal1(52)"))->text(), QStringLiteral("4000"));
    }

    typeInto(QStringLiteral("txtVal1(52)"), QStringLiteral("-1"));
    clickSave();
    EXPECT_TRUE(takeMessages().empty());
    Bytes expected = built.bytes;
    // One value of the fifth character changes. Comparing the whole file shows that the two
    // characters without a panel are written back as they were.
    PutInt32(expected, built.offsets.characters[4].values, -1);
    EXPECT_EQ(readSave(1), expected);
}

} // namespace
} // namespace karben::test
