// A save killed part-way in an earlier run: the window puts the old bytes
// back before it loads the slot, or at start, and says so. And a file cut
// short between the question before writing over it and its answer.

#include "EditorTest.h"

#ifdef __linux__

#include "fileio/FileWrite.h"
#include "support/ChildProcess.h"
#include "support/StateFolder.h"

#include <csignal>
#include <cstring>
#include <memory>

namespace karben::test {
namespace {

class UnfinishedSaveTest : public EditorTest {
protected:
    UnfinishedSaveTest()
        : m_state(m_dir.path() / "state"),
          m_built(BuildSaveFile(MakeContents({{1, 5}, {2, 6}}, {CharacterContents{"A", {}, 0}}, 1000)))
    {
        writeSave(1, m_built.bytes);
    }

    // A save of new money and a new quantity, killed after the money went
    // to the file and before the quantity did.
    void killASavePartWay()
    {
        Bytes fresh = m_built.bytes;
        PutInt32(fresh, m_built.offsets.money, 4321);
        PutInt32(fresh, m_built.offsets.items + 8 + 4, 99);
        const Bytes& loaded = m_built.bytes;
        const std::uint64_t killAt = m_built.offsets.items;
        const ChildEnd end = RunInChild([&] {
            auto calls = std::make_shared<int>(0);
            const ByteMaker maker = [&, calls](std::uint64_t offset, std::span<std::uint8_t> out) {
                if (++*calls > 1 && offset >= killAt) {
                    std::raise(SIGKILL);
                }
                std::memcpy(out.data(), fresh.data() + offset, out.size());
            };
            const ByteMaker old = [&](std::uint64_t offset, std::span<std::uint8_t> out) {
                std::memcpy(out.data(), loaded.data() + offset, out.size());
            };
            return RewriteOrCreateFile("Save.001", {fresh.size(), maker, {loaded.size(), old, {}}}).status.message;
        });
        ASSERT_EQ(end.signal, SIGKILL) << end.report;
        ASSERT_NE(readSave(1), m_built.bytes);
    }

    StateFolder m_state;
    BuiltSave m_built;
};

TEST_F(UnfinishedSaveTest, TheSlotIsPutBackBeforeItLoadsAndTheWindowSaysSo)
{
    startEditor();
    (void)takeMessages();
    killASavePartWay();
    openSlot(1);
    const std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              QStringLiteral("Save.001: 지난번 저장이 끝나지 않았습니다. 중간까지 쓴 부분을 "
                             "되돌려서, 파일은 저장하기 전의 내용 그대로입니다."));
    EXPECT_EQ(readSave(1), m_built.bytes);
    EXPECT_EQ(box(QStringLiteral("Text1"))->text(), QStringLiteral("1000"));
}

TEST_F(UnfinishedSaveTest, AtStartTheFileIsPutBackAndTheWindowSaysSo)
{
    killASavePartWay();
    startEditor();
    const std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.endsWith(QStringLiteral("Save.001: 지난번 저장이 끝나지 않았습니다. 중간까지 쓴 "
                                                         "부분을 되돌려서, 파일은 저장하기 전의 내용 그대로입니다.")))
        << messages[0].text.toStdString();
    EXPECT_EQ(readSave(1), m_built.bytes);
}

// The game rewrote the save in place after the kill, at the same size: the
// window leaves the game's save as it is, at start and at a load alike, and
// says that the journal was kept and where.
TEST_F(UnfinishedSaveTest, ASaveTheGameRewroteSinceIsLeftAsTheGameWroteIt)
{
    for (const bool atStart : {true, false}) {
        writeSave(1, m_built.bytes);
        if (!atStart) {
            startEditor();
            (void)takeMessages();
        }
        killASavePartWay();
        Bytes game = m_built.bytes;
        PutInt32(game, m_built.offsets.money, 555);
        writeSave(1, game);
        if (atStart) {
            startEditor();
        } else {
            openSlot(1);
        }
        const std::vector<CaughtMessage> messages = takeMessages();
        ASSERT_EQ(messages.size(), 1u) << atStart;
        EXPECT_TRUE(messages[0].text.contains(
            QStringLiteral("Save.001: 지난번 저장이 끝나지 않았습니다. 그 뒤에 다른 프로그램이 파일을 바꿔서 되돌리지 "
                           "않았습니다. 되돌리기 기록은 ")))
            << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.contains(QStringLiteral("/kept/"))) << messages[0].text.toStdString();
        EXPECT_EQ(readSave(1), game) << atStart;
        if (!atStart) {
            EXPECT_EQ(box(QStringLiteral("Text1"))->text(), QStringLiteral("555"));
        }
    }
}

// The game saved over the file, and while "덮어쓸까요?" is open the file is
// cut to nothing or cut short: 예 then writes nothing and says what the file
// is now, and the edits and the "*" stay.
TEST_F(UnfinishedSaveTest, AFileCutWhileTheQuestionIsOpenIsNamedAsCut)
{
    struct Cut {
        std::size_t keep;
        QString says;
    };
    for (const Cut& cut : {Cut{0, QStringLiteral("지금은 비어 있습니다: 0바이트")},
                           Cut{200, QStringLiteral("지금은 200바이트로 짧아졌습니다")}}) {
        writeSave(1, m_built.bytes);
        startEditor();
        openSlot(1);
        (void)takeMessages();
        typeInto(QStringLiteral("Text1"), QStringLiteral("77"));
        const QString edited = title();
        Bytes theirs = m_built.bytes;
        theirs[3] ^= 1;
        writeSave(1, theirs);
        const Bytes cutFile(theirs.begin(), theirs.begin() + static_cast<std::ptrdiff_t>(cut.keep));
        const QuestionSink previous = setQuestionSink([&](QWidget*, const Question&) {
            writeSave(1, cutFile);
            return Answer::Yes;
        });
        clickSave();
        setQuestionSink(previous);
        const std::vector<CaughtMessage> messages = takeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.contains(cut.says)) << messages[0].text.toStdString();
        EXPECT_FALSE(messages[0].text.contains(QStringLiteral("아이템이나 캐릭터의 수")))
            << messages[0].text.toStdString();
        EXPECT_EQ(readSave(1), cutFile);
        EXPECT_EQ(title(), edited);
        EXPECT_TRUE(title().endsWith(QLatin1Char('*')));
        EXPECT_EQ(box(QStringLiteral("Text1"))->text(), QStringLiteral("77"));
    }
}

} // namespace
} // namespace karben::test

#endif
