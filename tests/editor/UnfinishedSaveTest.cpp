// A save killed part-way in an earlier run: the window puts the old bytes
// back before it loads the slot, or at start, and says so.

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
            return WriteFileInPlace("Save.001", {fresh.size(), maker, {loaded.size(), old, {}}}).status.message;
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

} // namespace
} // namespace karben::test

#endif
