#include "textconv/AnsiText.h"

#include "support/TextFields.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace karben {
namespace {

using test::Bytes;
using test::Padded;

// Everything below checks the program as Korean players run it. Under Wine the
// code page follows the Unix locale: without ko_KR.UTF-8 it is 1252 and every
// Hangul expectation would fail for the wrong reason, so stop at once.
class KoreanCodePage : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_EQ(GetACP(), 949u) << "The Windows tests need the Korean ANSI code page 949. Under Wine run them "
                                     "with LC_ALL=ko_KR.UTF-8 (generate the locale with locale-gen first).";
    }
};

[[maybe_unused]] ::testing::Environment* const kKoreanCodePage =
    ::testing::AddGlobalTestEnvironment(new KoreanCodePage);

struct FieldCase {
    const char* label;
    Bytes field;
    std::string expected; // UTF-8
};

TEST(AnsiFieldToTextOnWindows, ConvertsWithTheSystemCodePage)
{
    Bytes twentyGa;
    std::string twentyGaText;
    for (int i = 0; i < 20; ++i) {
        twentyGa.insert(twentyGa.end(), {0xB0, 0xA1});
        twentyGaText += "가";
    }
    const std::vector<FieldCase> cases = {
        {"B0 A1", Padded({0xB0, 0xA1}), "가"},
        // Only Microsoft's table has 갂 at 81 41; IBM's 949 gives "¬A".
        {"81 41", Padded({0x81, 0x41}), "갂"},
        {"C8 FE, last of the KS X 1001 rows", Padded({0xC8, 0xFE}), "힝"},
        {"A1 A1, ideographic space", Padded({0xA1, 0xA1}), "\u3000"},
        {"Korean name", Padded({0xC8, 0xAB, 0xB1, 0xE6, 0xB5, 0xBF}), "홍길동"},
        {"name with ASCII", Padded({'L', 'v', '3', ' ', 0xC4, 0xAB, 0xB8, 0xA3, 0xBA, 0xA5}), "Lv3 카르벤"},
        {"zero ends the name", Padded({0xC4, 0xAB, 0x00, 0xB8, 0xA3}), "카"},
        {"20 Hangul fill the field", twentyGa, twentyGaText},
        {"all zero", Padded({}), ""},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(AnsiFieldToText(c.field), c.expected) << c.label;
    }
}

// The two bytes of one character convert together even where the second is
// an ASCII letter on its own: 81 41 is 갂 and 81 61 is 갵, not 0x81 and a letter.
TEST(AnsiFieldToTextOnWindows, TrailBytesInTheAsciiRangeStayWithTheirLead)
{
    const Bytes field = Padded({'A', 0x81, 0x41, 'B', 0x81, 0x61, 'C'});
    EXPECT_EQ(AnsiFieldToText(field), "A갂B갵C");
}

} // namespace
} // namespace karben
