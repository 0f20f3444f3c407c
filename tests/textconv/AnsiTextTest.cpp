#include "textconv/AnsiText.h"

#include "support/Cp949Fields.h"
#include "support/PrintText.h"
#include "support/SaveBytes.h"
#include "support/TextFields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace karben {
namespace {

using test::Bytes;
using test::IsValidUtf8;
using test::Padded;

const std::string kReplacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

using test::FieldCase;

TEST(AnsiFieldToText, ConvertsTheBytesBeforeTheFirstZero)
{
    std::vector<FieldCase> cases = test::Cp949FieldCases();
    FieldCase& forty = cases.emplace_back(FieldCase{"40 letters, no zero", {}, ""});
    for (int i = 0; i < 40; ++i) {
        forty.expected += static_cast<char>('A' + i % 26);
        forty.field.push_back(static_cast<std::uint8_t>('A' + i % 26));
    }
    for (const FieldCase& c : cases) {
        EXPECT_EQ(AnsiFieldToText(c.field), c.expected) << c.label;
    }
}

TEST(AnsiFieldToText, InvalidBytesBecomeReplacementAndTheRestSurvives)
{
    const std::vector<FieldCase> cases = {
        {"FF between letters", Padded({'A', 0xFF, 'B'}), "A" + kReplacement + "B"},
        {"FF before Hangul", Padded({0xFF, 0xB0, 0xA1, 'Z'}), kReplacement + "가Z"},
        {"two FF", Padded({0xFF, 0xFF, 'C'}), kReplacement + kReplacement + "C"},
        // A2 E8 is unassigned; glibc swallows the pair before it complains,
        // which once made the next letter vanish.
        {"unassigned pair A2 E8, then letters", Padded({0xA2, 0xE8, 'B', 'C'}), kReplacement + "BC"},
        {"lead byte before a letter it cannot pair with", Padded({0xC9, 'A', 'B'}), kReplacement + "AB"},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(AnsiFieldToText(c.field), c.expected) << c.label;
    }
}

// A lead byte cut off by the zero or the field's end: how it shows is the
// code page's business, but what came before it must be kept.
TEST(AnsiFieldToText, ALeadByteWithoutItsTrailKeepsWhatCameBefore)
{
    Bytes endsOnLead(40, 'A');
    endsOnLead[39] = 0xB0;
    // An unassigned pair as the field's last two bytes once made the
    // conversion read past the field.
    Bytes endsOnUnassigned(40, 'A');
    endsOnUnassigned[38] = 0xA2;
    endsOnUnassigned[39] = 0xE8;
    const std::vector<Bytes> fields = {Padded({'A', 'B', 0xB0}), endsOnLead, Padded({0xB0, 0xA1, 0xB0, 0x00, 0xA1}),
                                       endsOnUnassigned, Padded({'A', 0xA2, 0xE8})};
    const std::vector<std::string> prefixes = {"AB", std::string(39, 'A'), "가", std::string(38, 'A'), "A"};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string text = AnsiFieldToText(fields[i]);
        EXPECT_EQ(text.substr(0, prefixes[i].size()), prefixes[i]) << "field " << i;
        EXPECT_TRUE(IsValidUtf8(text)) << "field " << i;
    }
}

// Whatever a save holds in a name, the result is valid UTF-8 and nothing throws.
TEST(AnsiFieldToText, RandomFieldsGiveValidUtf8)
{
    for (std::uint32_t seed = 1; seed <= 500; ++seed) {
        const Bytes field = test::RandomBytes(40, seed);
        std::string text;
        ASSERT_NO_THROW(text = AnsiFieldToText(field)) << "seed " << seed;
        EXPECT_TRUE(IsValidUtf8(text)) << "seed " << seed;
        if (field[0] != 0) {
            EXPECT_FALSE(text.empty()) << "seed " << seed;
        }
    }
}

// A failing comparison of code-page bytes shows the text, not escapes.
TEST(Cp949Text, PrintsTheTextItReadsAsAndItsBytes)
{
    EXPECT_EQ(::testing::PrintToString(test::Cp949Text{"\xC4\xAB\xB8\xA3\xBA\xA5"}), "\"카르벤\" (C4 AB B8 A3 BA A5)");
    EXPECT_EQ(::testing::PrintToString(test::Cp949Text{"A\xFF"}), "\"A\xEF\xBF\xBD\" (41 FF)");
}

} // namespace
} // namespace karben
