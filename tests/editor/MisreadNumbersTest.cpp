// "저장" with a box whose text stores another number than it reads as: the
// question before the file is opened, No writing and changing nothing, Yes
// saving as before, and plain numbers asking nothing.

#include "EditorTest.h"

#include <tuple>

namespace karben::test {
namespace {

// Checks what a save does when a box's text and the number stored from it may differ. The shared
// fixture writes a known save, opens it in slot 1 and hands back the built bytes and offsets, so
// the tests can compare the file on disk with exact expected bytes. Table-driven cases pair typed
// texts with their stored numbers, and separate tests cover long lists, refused texts, the order
// of questions and the quoting of odd texts. Answers are queued before the click that raises the
// question, and the questions and messages are collected after it.
enum class Field { Money, Stat, Quantity };

struct ReadCase {
    // Becomes the test's name suffix, so it has to be unique in the table and hold only letters,
    // digits or underscores.
    const char* label;
    Field field;
    const char* typed;
    // The value expected in the file, which is also the number the question shows after its arrow.
    std::int32_t stored;
    // True when the save must ask first. This is not the same as a changed value: "007" stores 7
    // and still asks, while "1 000" stores 1000 and does not.
    bool asked;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ReadCase& read, std::ostream* out)
{
    *out << read.label;
}

class MisreadNumbersTest : public EditorTest {
protected:
    // Save.001: two characters and three items.
    BuiltSave openFirstSlot()
    {
        // The values differ from box to box, so a write to the wrong place shows. The second
        // character's values start at 20, which makes its second one 21.
        BuiltSave save =
            BuildSaveFile(MakeContents({{4, 40}, {5, 50}, {6, 60}}, {Character(kArin, 10), Character("Bo", 20)}, 777));
        writeSave(1, save.bytes);
        startEditor();
        openSlot(1);
        return save;
    }

    // The one question, asked Yes / No with No the default.
    static ::testing::AssertionResult IsNumbersQuestion(const std::vector<Question>& questions)
    {
        // Checked first because the code below reads questions[0], which an empty list does not
        // have.
        if (questions.size() != 1) {
            return ::testing::AssertionFailure() << questions.size() << " questions instead of one";
        }
        const Question& question = questions[0];
        // Only the fixed heading and closing are compared here; the lines between them depend on
        // the boxes, and the callers check those.
        if (!question.text.startsWith(QStringLiteral("다음 칸은 적힌 글자와 다른 값으로 저장됩니다:\n")) ||
            !question.text.endsWith(QStringLiteral("\n\n이대로 저장할까요?"))) {
            return ::testing::AssertionFailure() << "not the numbers question: " << question.text.toStdString();
        }
        // The vectors compare in order, so Yes must also come before No.
        if (question.choices != std::vector<Answer>{Answer::Yes, Answer::No} || question.defaultAnswer != Answer::No) {
            return ::testing::AssertionFailure() << "not Yes / No with No the default";
        }
        return ::testing::AssertionSuccess();
    }
};

class ReadCaseTest : public MisreadNumbersTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadCaseTest, AsksWhenTheTextIsNotThePlainNumberAndNoWritesNothing)
{
    const ReadCase& read = GetParam();
    const BuiltSave built = openFirstSlot();
    // Ties each kind of field to its box, its name in the question and its place in the file. Box
    // 14 is 13 * 1 + 1, the second value of the second panel, hence 4 bytes past the start of that
    // character's values. Items take 8 bytes each with the amount in the second half, so the third
    // amount lies at 8 * 2 + 4 = 20.
    const auto [boxName, named, offset] = [&]() -> std::tuple<QString, QString, std::size_t> {
        switch (read.field) {
        case Field::Money:
            return {QStringLiteral("Text1"), QStringLiteral("\"소지금\""), built.offsets.money};
        case Field::Stat:
            return {QStringLiteral("txtVal1(14)"), QStringLiteral("캐릭터 2 \"최대 HP\"(위에서 2번째)"),
                    built.offsets.characters[1].values + 4};
        case Field::Quantity:
            return {QStringLiteral("txtItemAmount(2)"), QStringLiteral("아이템 3번째 줄의 수량"),
                    built.offsets.items + 8 * 2 + 4};
        }
        return {};
    }();
    const QString typed = QString::fromUtf8(read.typed);
    typeInto(boxName, typed);
    // Makes sure the box kept the text exactly as typed; otherwise the rest would test some other
    // text.
    ASSERT_EQ(box(boxName)->text(), typed);

    if (read.asked) {
        answerNext(Answer::No);
        clickSave();
        const std::vector<Question> questions = takeQuestions();
        ASSERT_TRUE(IsNumbersQuestion(questions));
        EXPECT_TRUE(
            questions[0].text.contains(QStringLiteral("\n%1: \"%2\" → %3\n").arg(named, typed).arg(read.stored)))
            << questions[0].text.toStdString();
        // No: the file, the model, the box and the mark as they were.
        EXPECT_TRUE(takeMessages().empty());
        EXPECT_EQ(readSave(1), built.bytes);
        EXPECT_EQ(m_editor->saveGame().Header.Money, 777);
        EXPECT_EQ(m_editor->saveGame().Characters[1].Stats.Values[1], 21);
        EXPECT_EQ(m_editor->saveGame().Items[2].Amount, 60);
        EXPECT_EQ(box(boxName)->text(), typed);
        EXPECT_EQ(title(), LoadedTitle(1, true));
        // Queued for the second click below, which must ask again because the No settled nothing.
        answerNext(Answer::Yes);
    }
    clickSave();
    EXPECT_EQ(takeQuestions().size(), read.asked ? 1u : 0u);
    EXPECT_TRUE(takeMessages().empty());
    Bytes expected = built.bytes;
    // The built bytes with just this number replaced, so the comparison also fails if the save
    // touches any other byte.
    PutInt32(expected, offset, read.stored);
    EXPECT_EQ(readSave(1), expected);
    EXPECT_EQ(box(boxName)->text(), typed);
}

// Reading stops at the first character that cannot continue the number: "12abc" gives 12,
// "1,000,000" gives 1 and "abc" gives 0. Blanks are skipped without a question. "&HFFFF" is taken
// as a signed 16-bit value, so it stores -1 and not 65535.
INSTANTIATE_TEST_SUITE_P(
    MisreadNumbers, ReadCaseTest,
    ::testing::Values(
        ReadCase{"Grouped", Field::Money, "1,000,000", 1, true}, ReadCase{"Letters", Field::Money, "abc", 0, true},
        ReadCase{"Empty", Field::Money, "", 0, true}, ReadCase{"TrailingLetters", Field::Money, "12abc", 12, true},
        ReadCase{"FullWidthDigits", Field::Money, "１２３", 0, true},
        ReadCase{"Hex16", Field::Money, "&HFFFF", -1, true}, ReadCase{"PlusSign", Field::Money, "+7", 7, true},
        ReadCase{"LeadingZeros", Field::Money, "007", 7, true}, ReadCase{"Fraction", Field::Money, "2.5", 2, true},
        ReadCase{"MinusZero", Field::Money, "-0", 0, true}, ReadCase{"Blanks", Field::Money, " 42 ", 42, false},
        ReadCase{"BlankBetweenDigits", Field::Money, "1 000", 1000, false},
        ReadCase{"Plain", Field::Money, "42", 42, false},
        ReadCase{"Negative", Field::Money, "-2147483648", INT32_MIN, false},
        ReadCase{"StatEmpty", Field::Stat, "", 0, true}, ReadCase{"StatPlain", Field::Stat, "-7", -7, false},
        ReadCase{"QuantityLetters", Field::Quantity, "12abc", 12, true},
        ReadCase{"QuantityPlain", Field::Quantity, "9", 9, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(MisreadNumbersTest, ALongListShowsTheFirstTwentyAndHowManyMore)
{
    std::vector<CharacterContents> characters;
    for (int i = 0; i < 5; ++i) {
        characters.push_back(Character("C" + std::to_string(i), 10 * i));
    }
    const Bytes original = BuildSaveFile(MakeContents(NumberedItems(2), characters, 5)).bytes;
    writeSave(1, original);
    startEditor();
    openSlot(1);
    // 1 + 50 boxes left empty.
    typeInto(QStringLiteral("Text1"), {});
    for (int panel = 0; panel < 5; ++panel) {
        // Each panel's indices start 13 apart but only ten are used, so the boxes run 0 to 9, 13
        // to 22 and so on up to 61.
        for (int value = 0; value < 10; ++value) {
            typeInto(QStringLiteral("txtVal1(%1)").arg(13 * panel + value), {});
        }
    }
    answerNext(Answer::No);
    clickSave();
    const std::vector<Question> questions = takeQuestions();
    ASSERT_TRUE(IsNumbersQuestion(questions));
    const QStringList lines = questions[0].text.split(QLatin1Char('\n'));
    // The heading, 20 boxes, the rest counted, a blank line and the question.
    ASSERT_EQ(lines.size(), 24) << questions[0].text.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("\"소지금\": \"\" → 0"));
    EXPECT_EQ(lines[2], QStringLiteral("캐릭터 1 \"현재 HP\"(위에서 1번째): \"\" → 0"));
    EXPECT_EQ(lines[20], QStringLiteral("캐릭터 2 \"DEF\"(위에서 9번째): \"\" → 0"));
    // 51 empty boxes less the 20 shown.
    EXPECT_EQ(lines[21], QStringLiteral("외 31칸"));
    EXPECT_EQ(readSave(1), original);
}

// One box would be misread and another holds 10,000,000,000, too large for 32 bits. The refusal
// wins: one message naming the second box, no question, and the file stays as it was.
TEST_F(MisreadNumbersTest, ARefusedTextGetsItsMessageAndNoQuestion)
{
    const BuiltSave built = openFirstSlot();
    typeInto(QStringLiteral("Text1"), QStringLiteral("1,000"));
    typeInto(QStringLiteral("txtVal1(14)"), QStringLiteral("1E10"));
    clickSave();
    EXPECT_TRUE(takeQuestions().empty());
    const std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("캐릭터 2 \"최대 HP\""))) << messages[0].text.toStdString();
    EXPECT_EQ(readSave(1), built.bytes);
}

// The numbers are asked about before the file is opened, so before the file
// is compared with what was loaded: a No there leaves the other program's
// file as it is, unasked.
TEST_F(MisreadNumbersTest, ComesBeforeTheQuestionAboutAnotherProgramsChange)
{
    const BuiltSave built = openFirstSlot();
    Bytes theirs = built.bytes;
    PutInt32(theirs, built.offsets.money, 888);
    writeSave(1, theirs);
    typeInto(QStringLiteral("txtVal1(0)"), QStringLiteral("5x"));

    answerNext(Answer::No);
    clickSave();
    EXPECT_TRUE(IsNumbersQuestion(takeQuestions()));
    EXPECT_EQ(readSave(1), theirs);

    // One Yes for each question, used in the order they come up: first the numbers, then the
    // overwrite.
    answerNext(Answer::Yes);
    answerNext(Answer::Yes);
    clickSave();
    const std::vector<Question> questions = takeQuestions();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_TRUE(IsNumbersQuestion({questions[0]}));
    EXPECT_EQ(questions[1].text, QStringLiteral("다른 프로그램이 Save.001을 바꿨습니다. 덮어쓸까요?"));
    // Starts from the loaded bytes and not from the other program's, so overwriting brings the
    // money back from 888 to 777. The only difference left is the 5 read from "5x".
    Bytes expected = built.bytes;
    PutInt32(expected, built.offsets.characters[0].values, 5);
    EXPECT_EQ(readSave(1), expected);
}

struct QuotedCase {
    const char* label;
    QString text;
    QString quoted; // as the message or the question shows it, in its quotes
    bool refused;   // a message; otherwise the misread question
};

// A pasted page runs off the box's edge, and a pasted NUL or a direction mark
// would look like nothing or turn the message around: what the player reads
// must be what the box holds.
TEST_F(MisreadNumbersTest, QuotedTextsAreCutAndShowTheirControls)
{
    const QString digits(32767, QLatin1Char('9'));
    // Quoted text is limited to 40 characters, counted after controls are spelled out. 39 nines
    // and the ellipsis make 40, and so do "1,[U+000B]" with its 10 characters, 29 zeros and the
    // ellipsis.
    const std::vector<QuotedCase> cases = {
        {"32,767 digits, refused", digits, QString(39, QLatin1Char('9')) + QStringLiteral("…"), true},
        {"a NUL inside a number", QStringLiteral("12") + QChar(0) + QStringLiteral("34"), QStringLiteral("12[NUL]34"),
         false},
        {"a NUL after a number too large", QStringLiteral("99999999999") + QChar(0), QStringLiteral("99999999999[NUL]"),
         true},
        {"a right-to-left override", QStringLiteral("12") + QChar(0x202E) + QStringLiteral("34"),
         QStringLiteral("12[U+202E]34"), false},
        {"a long misread text with a control", QStringLiteral("1,") + QChar(0x0B) + QString(60, QLatin1Char('0')),
         QStringLiteral("1,[U+000B]") + QString(29, QLatin1Char('0')) + QStringLiteral("…"), false},
        {"markup stays as typed", QStringLiteral("<b>7</b>"), QStringLiteral("<b>7</b>"), false},
    };
    const BuiltSave built = openFirstSlot();
    // One opened slot serves all cases, since a refusal or a No leaves the file alone and the next
    // text replaces the last.
    for (const QuotedCase& c : cases) {
        SCOPED_TRACE(c.label);
        box(QStringLiteral("Text1"))->setText(c.text);
        if (!c.refused) {
            answerNext(Answer::No);
        }
        clickSave();
        const QString quoted = QStringLiteral("\"%1\"").arg(c.quoted);
        if (c.refused) {
            const std::vector<CaughtMessage> messages = takeMessages();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0].text.contains(quoted)) << messages[0].text.toStdString();
            // The whole message stays short even when the box holds 32,767 digits.
            EXPECT_LT(messages[0].text.size(), 200) << messages[0].text.toStdString();
        } else {
            const std::vector<Question> questions = takeQuestions();
            ASSERT_EQ(questions.size(), 1u);
            const QString line = questions[0].text.split(QLatin1Char('\n')).value(1);
            EXPECT_TRUE(line.startsWith(QStringLiteral("\"소지금\": ") + quoted + QStringLiteral(" → ")))
                << line.toStdString();
        }
        EXPECT_EQ(readSave(1), built.bytes);
    }
}

} // namespace
} // namespace karben::test
