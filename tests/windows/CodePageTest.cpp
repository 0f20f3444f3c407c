#include "textconv/AnsiText.h"

#include "support/Cp949Fields.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace karben {
namespace {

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

TEST(AnsiFieldToTextOnWindows, ConvertsWithTheSystemCodePage)
{
    for (const test::FieldCase& c : test::Cp949FieldCases()) {
        EXPECT_EQ(AnsiFieldToText(c.field), c.expected) << c.label;
    }
}

} // namespace
} // namespace karben
