/*
 * Checks the conversion between text and Int32 in both directions. The reading side is a set of
 * tables that all run through one parameterized test, where an empty optional means that the text
 * must be refused. The writing side is checked against fixed strings and then by feeding its
 * output back to TextToNumber.
 */
#include "textconv/NumberText.h"

#include "support/PlainName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace karben {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct ParseCase {
    std::string text;
    std::optional<std::int32_t> expected; // empty: refused
};

void PrintTo(const ParseCase& c, std::ostream* out)
{
    *out << '"' << c.text << "\" -> " << (c.expected ? std::to_string(*c.expected) : std::string("refused"));
}

// The row's place and its text: "1 000" in row 2 is Row2_1_000.
std::string CaseName(const ::testing::TestParamInfo<ParseCase>& info)
{
    // The row index keeps the names unique within a table, which GoogleTest requires, even when
    // two texts are reduced to the same name or to nothing.
    const std::string text = test::PlainName(info.param.text.substr(0, 24));
    return "Row" + std::to_string(info.index) + (text.empty() ? "" : "_" + text);
}

class TextToNumberTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TextToNumberTable, ReadsTheNumberAtTheStart)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(TextToNumber(c.text), c.expected);
}

// Text without a number gives 0, not a refusal; refusal is for values outside Int32. The range is
// judged after rounding: 2147483647.5 goes to the even 2147483648 and is refused, while
// -2147483648.5 goes to the even -2147483648 and is kept.
const std::vector<ParseCase> kDocumentedRows = {
    {"", 0},
    {"   42   ", 42},
    {"1 000", 1000},
    {"12abc", 12},
    {"abc", 0},
    {"-7", -7},
    {"+7", 7},
    {"2.5", 2},
    {"3.5", 4},
    {"-2.5", -2},
    {"0.5", 0},
    {"1.5", 2},
    {"1,234", 1},
    {"1.5E2", 150},
    {"2d2", 200},
    {"&H10", 16},
    {"&HFFFF", -1},
    {"&H10000", 65536},
    {"&O17", 15},
    {"2147483647", kMax},
    {"2147483647.5", std::nullopt},
    {"2147483648", std::nullopt},
    {"-2147483648", kMin},
    {"-2147483648.5", kMin},
    {"-2147483649", std::nullopt},
    {"1E10", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(DocumentedRows, TextToNumberTable, ::testing::ValuesIn(kDocumentedRows), CaseName);

// Blanks are skipped even between digits, so "1 2 3 4abc" is 1234 and " 1 . 5 " is 1.5, which
// rounds to 2. Reading ends at the first character that cannot continue the number: "1.2.3" is
// read as 1.2, and "--5" has no number at all.
const std::vector<ParseCase> kBlanksAndSigns = {
    {"\t42\n", 42}, {"- 7", -7}, {"1 2 3 4abc", 1234}, {" 1 . 5 ", 2}, {"-0", 0}, {"-0.5", 0},   {"+", 0},
    {"-", 0},       {".", 0},    {"--5", 0},           {"1.2.3", 1},   {"5.", 5}, {"1.E2", 100}, {"7-3", 7},
};
INSTANTIATE_TEST_SUITE_P(BlanksAndSigns, TextToNumberTable, ::testing::ValuesIn(kBlanksAndSigns), CaseName);

// Halves go to the even neighbour everywhere, not only near zero; adding 0.5
// and truncating gets most of these wrong.
const std::vector<ParseCase> kRounding = {
    {"4.5", 4},
    {"5.5", 6},
    {"-3.5", -4},
    {"-1.5", -2},
    {".5", 0},
    {"2.51", 3},
    {"2.49999", 2},
    {"2147483646.5", 2147483646},
    {"2147483645.5", 2147483646},
    {"-2147483647.5", kMin},
    {"-2147483648.4", kMin},
    {"-2147483648.6", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Rounding, TextToNumberTable, ::testing::ValuesIn(kRounding), CaseName);

// The exponent is applied before rounding: 25E-1 is 2.5 and gives 2, 35e-1 is 3.5 and gives 4. A
// value too small for a double becomes 0, while one too large is refused.
const std::vector<ParseCase> kExponents = {
    {"1e3", 1000},
    {"1D3", 1000},
    {"1d+3", 1000},
    {"1.5D+2", 150},
    {"25E-1", 2},
    {"35e-1", 4},
    {"2147483647E0", kMax},
    {"2.147483648E9", std::nullopt},
    {"-2.147483648E9", kMin},
    {"1E308", std::nullopt},
    {"1E400", std::nullopt}, // beyond double
    {"1E-400", 0},
};
INSTANTIATE_TEST_SUITE_P(Exponents, TextToNumberTable, ::testing::ValuesIn(kExponents), CaseName);

// Up to FFFF a value is 16-bit two's complement, above it 32-bit; above
// FFFFFFFF there is no Int32 to give, so the text is refused.
const std::vector<ParseCase> kHexAndOctal = {
    {"&hff", 255},
    {"&Hff", 255},
    {"&o17", 15},
    {"&H7FFF", 32767},
    {"&H8000", -32768},
    {"&H0FFFF", -1},
    {"&H1FFFF", 131071},
    {"&H7FFFFFFF", kMax},
    {"&H80000000", kMin},
    {"&HFFFFFFFF", -1},
    {"&H100000000", std::nullopt},
    {"&HFFFFFFFFFFFFFFFFFF", std::nullopt},
    {"&O177777", -1},
    {"&O77777", 32767},
    {"&O200000", 65536},
    {"&O37777777777", -1},
    {"&O40000000000", std::nullopt},
    {"&H1G", 1},
    {"&O18", 1},
};
// The value decides, not the number of digits: &H0FFFF is -1 just like &HFFFF, and &H8000 is 32768
// - 65536 = -32768. A digit outside the base ends the number, so &O18 is 1.
INSTANTIATE_TEST_SUITE_P(HexAndOctal, TextToNumberTable, ::testing::ValuesIn(kHexAndOctal), CaseName);

struct TextCase {
    std::int64_t value;
    std::string text;
};

TEST(NumberToText, PlainDecimalDigits)
{
    const std::vector<TextCase> cases = {
        {0, "0"}, {-5, "-5"}, {135, "135"}, {1000000, "1000000"}, {kMax, "2147483647"}, {kMin, "-2147483648"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(NumberToText(c.value), c.text) << "value " << c.value;
    }
}

TEST(NumberToText, EveryInt32ComesBackThroughTextToNumber)
{
    // The fixed values sit at the ends of Int32 and around the 16-bit limits, which random draws
    // would hardly hit.
    std::vector<std::int32_t> values = {kMin, kMin + 1, -65536, -32768, -1, 0, 1, 32767, 65535, kMax - 1, kMax};
    // The fixed seed makes a failing run repeatable with the same standard library.
    std::mt19937 engine(20240517);
    std::uniform_int_distribution<std::int32_t> any(kMin, kMax);
    for (int i = 0; i < 2000; ++i) {
        values.push_back(any(engine));
    }
    for (const std::int32_t value : values) {
        // A refused text is an empty optional, which equals no number, so it fails here too.
        EXPECT_EQ(TextToNumber(NumberToText(value)), value) << "via \"" << NumberToText(value) << '"';
    }
}

TEST(SlotNumberText, PadsToThreeDigits)
{
    const std::vector<std::pair<int, std::string>> cases = {{1, "001"}, {2, "002"}, {6, "006"}};
    for (const auto& [slot, text] : cases) {
        EXPECT_EQ(SlotNumberText(slot), text);
    }
}

} // namespace
} // namespace karben
