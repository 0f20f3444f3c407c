// Without any font that has Hangul every text shows as boxes; the program
// says why once, in Latin letters, on standard error and in a message. Runs
// in a process of its own with a font configuration that holds no Korean
// font (see CMakeLists.txt).

#include "EditorTest.h"

#include <QFontDatabase>

namespace karben::test {
namespace {

class NoHangulFontTest : public EditorTest {};

TEST_F(NoHangulFontTest, SaysOnceInLatinLettersWhichFontsToInstall)
{
    ASSERT_TRUE(QFontDatabase::families(QFontDatabase::Korean).isEmpty())
        << "this test needs a font configuration without Korean fonts";
    ::testing::internal::CaptureStderr();
    startEditor();
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_NE(printed.find("Korean"), std::string::npos) << printed;
    EXPECT_NE(printed.find("fonts-baekmuk"), std::string::npos) << printed;
    const std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    for (const QChar c : messages[0].text + messages[0].title) {
        EXPECT_LT(c.unicode(), 0x80) << "not Latin: U+" << std::hex << static_cast<int>(c.unicode());
    }
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("sudo apt-get install fonts-baekmuk")));
    // The program still starts.
    EXPECT_TRUE(m_editor->isVisible());
}

} // namespace
} // namespace karben::test
