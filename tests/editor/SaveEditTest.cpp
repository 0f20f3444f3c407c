// "저장": a save without edits gives the file back byte for byte, edits land
// at their offsets and nowhere else, and a refused value stops the save
// before the file is touched.

#include "EditorTest.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>

namespace karben::test {
namespace {

// A save's contents with the label that names the test.
struct RoundTripCase {
    const char* label;
    SaveContents contents;
};

// A save with many edge values at once. Extra counts run 0, 1, 2, 0, 1, so characters differ in
// length and a wrong stride shows up in a later one. Values count up from -1000 times the index,
// so character 2 starts at -2000, except where an extreme is put in.
SaveContents fullContents()
{
    std::vector<CharacterContents> characters;
    for (int i = 0; i < 5; ++i) {
        characters.push_back(Character(i == 0 ? kArin : "Hero" + std::to_string(i), -1000 * i, i % 3));
    }
    characters[4].values[12] = INT32_MIN;
    characters[3].values[0] = INT32_MAX;
    characters[2].values[1] = INT32_MIN;
    SaveContents contents = MakeContents(NumberedItems(12), characters, INT32_MIN);
    contents.items[3].amount = -5;
    contents.trailingBytes = 20;
    return contents;
}

// Shapes at the edges of the layout: nothing at all, a name that fills its 40 bytes without a
// terminator, bytes after the layout, and counts below zero that must come back as they were.
std::vector<RoundTripCase> roundTripCases()
{
    SaveContents negative = MakeContents({}, {Character("N", 3, -2)}, 5);
    negative.itemCount = -1;
    SaveContents wholeName = MakeContents(NumberedItems(2), {Character(std::string(40, 'W'), 1, 3)}, 513);
    return {
        {"Smallest", MakeContents({})},
        {"ItemsAndExtras", wholeName},
        {"FiveCharactersAndTrailingBytes", fullContents()},
        {"NegativeCounts", negative},
    };
}

void PrintTo(const RoundTripCase& roundTrip, std::ostream* out)
{
    *out << roundTrip.label;
}

class RoundTripTest : public EditorTest, public ::testing::WithParamInterface<RoundTripCase> {};

// Loads and saves without touching a box. The second save checks that the first left the window in
// a state that still writes the same bytes.
TEST_P(RoundTripTest, SaveWithoutEditsKeepsEveryByte)
{
    const Bytes original = BuildSaveFile(GetParam().contents).bytes;
    writeSave(1, original);
    startEditor();
    openSlot(1);
    clickSave();
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(readSave(1), original);
    clickSave();
    EXPECT_EQ(readSave(1), original);
}

INSTANTIATE_TEST_SUITE_P(SaveEdit, RoundTripTest, ::testing::ValuesIn(roundTripCases()),
                         [](const auto& info) { return std::string(info.param.label); });

class SaveEditTest : public EditorTest {};

// Types into boxes of several kinds, patches the same numbers into a copy of the original bytes
// and compares whole files, so a write to a wrong offset fails as surely as a missing one.
TEST_F(SaveEditTest, EditsLandAtTheirOffsetsAndTheTextsStay)
{
    const BuiltSave built = BuildSaveFile(fullContents());
    writeSave(1, built.bytes);
    startEditor();
    openSlot(1);

    // One typed text, with the file offset its number belongs at and the number expected there.
    struct Edit {
        const char* box;
        const char* typed;
        std::size_t offset;
        std::int32_t written;
    };
    // The box index is character times 13 plus slot: txtVal1(27) is character 2, slot 1, and
    // txtVal1(61) is character 4, slot 9. Slots are 4 bytes apart.
    const auto value = [&](int character, int slot) {
        return built.offsets.characters[static_cast<std::size_t>(character)].values +
            4 * static_cast<std::size_t>(slot);
    };
    // An item row is 8 bytes, the id and then the amount, hence the extra 4.
    const auto amount = [&](int row) { return built.offsets.items + 8 * static_cast<std::size_t>(row) + 4; };
    const Edit edits[] = {
        {"Text1", "123456", 97, 123456},
        {"txtVal1(0)", "42", value(0, 0), 42},
        {"txtVal1(14)", "-7", value(1, 1), -7},
        {"txtVal1(27)", "2.5", value(2, 1), 2},
        {"txtVal1(35)", "", value(2, 9), 0},
        {"txtVal1(48)", "1 000", value(3, 9), 1000},
        {"txtVal1(61)", "12abc", value(4, 9), 12},
        {"txtItemAmount(0)", "&H10", amount(0), 16},
        {"txtItemAmount(11)", "-2147483648", amount(11), INT32_MIN},
    };
    Bytes expected = built.bytes;
    for (const Edit& edit : edits) {
        typeInto(QString::fromUtf8(edit.box), QString::fromUtf8(edit.typed));
        PutInt32(expected, edit.offset, edit.written);
    }
    // Row 2 starts 16 bytes into the items. Only its id changes; its amount of 3 stays.
    pickItem(2, 17);
    PutInt32(expected, built.offsets.items + 8 * 2, 17);
    EXPECT_EQ(box(QStringLiteral("txtItemName(2)"))->text(), QStringLiteral("Item 17"));
    // The model changes only when the rows are collected.
    EXPECT_EQ(m_editor->saveGame().Items[2].ItemId, 2);

    // The texts that are not their number's plain spelling are listed, in
    // the order they are taken, each named as a refusal would name it.
    answerNext(Answer::Yes);
    clickSave();
    const std::vector<Question> questions = takeQuestions();
    ASSERT_EQ(questions.size(), 1u);
    // Four of the nine edits are listed. "1 000" is not, so a space between digits passes without
    // a question. Places count from 1 here: txtVal1(27) is character index 2, slot 1, and is named
    // as character 3, second from the top.
    EXPECT_EQ(questions[0].text,
              QStringLiteral("다음 칸은 적힌 글자와 다른 값으로 저장됩니다:\n"
                             "캐릭터 3 \"최대 HP\"(위에서 2번째): \"2.5\" → 2\n"
                             "캐릭터 3 \"DEX\"(위에서 10번째): \"\" → 0\n"
                             "캐릭터 5 \"DEX\"(위에서 10번째): \"12abc\" → 12\n"
                             "아이템 1번째 줄의 수량: \"&H10\" → 16\n"
                             "\n"
                             "이대로 저장할까요?"));
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(readSave(1), expected);
    // Saving does not rewrite the boxes with the stored numbers, which is why the next save asks
    // the same question again.
    for (const Edit& edit : edits) {
        EXPECT_EQ(box(QString::fromUtf8(edit.box))->text(), QString::fromUtf8(edit.typed)) << edit.box;
    }
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cboItem(2)"))->currentText(), QStringLiteral("17"));

    // Twice in a row writes the same, after the same question.
    answerNext(Answer::Yes);
    clickSave();
    EXPECT_EQ(takeQuestions().size(), 1u);
    EXPECT_EQ(readSave(1), expected);
}

// With the file gone, the save can only write what was loaded into the model. The 20 bytes behind
// the layout are not part of that, so the new file ends where the layout ends.
TEST_F(SaveEditTest, SaveRecreatesAFileDeletedSinceTheLoad)
{
    const BuiltSave built = BuildSaveFile(MakeContents(NumberedItems(2), {Character("A", 1)}, 9));
    Bytes withTail = built.bytes;
    // Added by hand, so that built.bytes remains the expected file without the tail.
    withTail.insert(withTail.end(), 20, 0xEE);
    writeSave(1, withTail);
    startEditor();
    openSlot(1);
    std::filesystem::remove(m_dir.path() / "Save.001");
    clickSave();
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(readSave(1), built.bytes);
}

// A 40,000-character paste is kept whole, in every kind of box: the number
// is read from all of it ("000…05" is 5, not the 0 of its first 32,767
// characters, after the question such a text gets), and one too large for
// the field is refused as typed.
TEST_F(SaveEditTest, LongPastesAreKeptWhole)
{
    const Bytes original = BuildSaveFile(fullContents()).bytes;
    writeSave(1, original);
    startEditor();
    openSlot(1);
    const QString five = QString(39999, QLatin1Char('0')) + QLatin1Char('5');
    const QString huge(40000, QLatin1Char('1'));
    for (const char* name : {"Text1", "txtVal1(0)", "txtItemAmount(0)"}) {
        QLineEdit* target = box(QString::fromUtf8(name));
        // The refused text goes first, so the file must be unchanged before the accepted one is
        // saved.
        for (const QString& pasted : {huge, five}) {
            // Read again each time, because the boxes done earlier have already changed the file.
            const Bytes before = readSave(1);
            QGuiApplication::clipboard()->setText(pasted);
            target->selectAll();
            target->paste();
            // QLineEdit cuts text at 32,767 characters by default, so this fails if a box keeps
            // that limit.
            ASSERT_EQ(target->text().size(), 40000) << name;
            if (pasted == five) {
                answerNext(Answer::Yes); // leading zeros: asked whether 5 is meant
            }
            clickSave();
            // Boxes done earlier still hold their zeros and 5, yet the oversized number brings no
            // question: the refusal comes before anything is asked. The accepted text brings one
            // question for the whole save, however many boxes it lists.
            EXPECT_EQ(takeQuestions().size(), pasted == five ? 1u : 0u) << name;
            const std::vector<CaughtMessage> messages = takeMessages();
            if (pasted == huge) {
                ASSERT_EQ(messages.size(), 1u) << name;
                EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("저장하지 않았습니다"))) << name;
                EXPECT_EQ(readSave(1), before) << name;
            } else {
                EXPECT_TRUE(messages.empty()) << name;
            }
        }
    }
    // Looks at the model after the last save, which must have read 5 out of all three long texts.
    const SaveGame& saved = m_editor->saveGame();
    EXPECT_EQ(saved.Header.Money, 5);
    EXPECT_EQ(saved.Characters[0].Stats.Values[0], 5);
    EXPECT_EQ(saved.Items[0].Amount, 5);
}

// A text that does not fit the field, the box it goes into and the words the message must use for
// that box.
struct RefusedCase {
    const char* label;
    const char* box;
    const char* typed;
    const char* named; // how the message names the box
};

void PrintTo(const RefusedCase& refused, std::ostream* out)
{
    *out << refused.label;
}

class RefusedValueTest : public EditorTest, public ::testing::WithParamInterface<RefusedCase> {};

// A single value that does not fit must stop the whole save: the message quotes the box and the
// text as typed, the file keeps its bytes, the box keeps the text, and the good edit next to it is
// not taken over either.
TEST_P(RefusedValueTest, StopsTheSaveBeforeTheFileIsOpened)
{
    const RefusedCase refused = GetParam();
    const Bytes original = BuildSaveFile(fullContents()).bytes;
    writeSave(1, original);
    startEditor();
    openSlot(1);
    // A good edit before the refused one must not reach the model either.
    typeInto(QStringLiteral("txtVal1(1)"), QStringLiteral("31"));
    typeInto(QString::fromUtf8(refused.box), QString::fromUtf8(refused.typed));

    clickSave();
    const std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8(refused.named))) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8(refused.typed))) << messages[0].text.toStdString();
    EXPECT_EQ(readSave(1), original);
    EXPECT_EQ(box(QString::fromUtf8(refused.box))->text(), QString::fromUtf8(refused.typed));
    // Character 0 counts up from 0, so slot 1 was loaded as 1; finding 31 here would mean the rows
    // were stored before all of them were checked.
    EXPECT_EQ(m_editor->saveGame().Characters[0].Stats.Values[1], 1);
}

// 2147483648 is one above the largest 32-bit value. -2147483648.6 would fit if its fraction were
// cut off, but the nearest whole number is -2147483649, one below the smallest, and it has to be
// refused.
INSTANTIATE_TEST_SUITE_P(SaveEdit, RefusedValueTest,
                         ::testing::Values(RefusedCase{"Money", "Text1", "2147483648", "\"소지금\""},
                                           RefusedCase{"Stat", "txtVal1(14)", "1E10", "캐릭터 2 \"최대 HP\""},
                                           RefusedCase{"LastStat", "txtVal1(61)", "-2147483648.6", "캐릭터 5 \"DEX\""},
                                           RefusedCase{"Quantity", "txtItemAmount(4)", "99999999999",
                                                       "아이템 5번째 줄의 수량"}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace karben::test
