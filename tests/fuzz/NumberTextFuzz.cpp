// Any text typed into a box: TextToNumber never crashes, and where the
// result can be told from the text by simpler means it agrees with them.
// Every Int32 comes back through NumberToText, and nothing wider does.

#include "FuzzSupport.h"

#include "textconv/NumberText.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace karben;
using fuzz::Fault;

constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

std::string withoutBlanks(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (!isBlank(c)) {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<std::int32_t> inRange(std::int64_t value)
{
    if (value < kMin || value > kMax) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

// A sign and whole decimal digits, ended by the text's end or by a character
// that cannot continue a number: the value is just those digits.
void checkPlainInteger(const std::string& s, std::optional<std::int32_t> got)
{
    std::size_t pos = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        ++pos;
    }
    const std::size_t first = pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        ++pos;
    }
    if (pos == first) {
        return;
    }
    if (pos < s.size() && std::string_view(".eEdD").find(s[pos]) != std::string_view::npos) {
        return;
    }

    std::size_t significant = first;
    while (significant + 1 < pos && s[significant] == '0') {
        ++significant;
    }
    if (pos - significant > 10) {
        if (got) {
            Fault("an integer of more than ten digits was accepted");
        }
        return;
    }
    std::int64_t value = 0;
    std::from_chars(s.data() + significant, s.data() + pos, value);
    if (got != inRange(negative ? -value : value)) {
        Fault("a plain integer read wrongly");
    }
}

// "&H" or "&O" and digits: up to FFFF a 16-bit two's complement number,
// then 32-bit; beyond FFFFFFFF no Int32.
void checkRadix(const std::string& s, std::optional<std::int32_t> got)
{
    if (s.size() < 2 || s[0] != '&') {
        return;
    }
    const char kind = s[1];
    int base = 0;
    if (kind == 'H' || kind == 'h') {
        base = 16;
    } else if (kind == 'O' || kind == 'o') {
        base = 8;
    } else {
        return;
    }

    std::uint64_t value = 0;
    for (std::size_t pos = 2; pos < s.size(); ++pos) {
        int digit = -1;
        std::from_chars(s.data() + pos, s.data() + pos + 1, digit, base);
        if (digit < 0) {
            break;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu) {
            if (got) {
                Fault("a &H or &O value beyond FFFFFFFF was accepted");
            }
            return;
        }
    }
    const std::int32_t expected = value <= 0xFFFF ? std::int32_t{static_cast<std::int16_t>(value)}
                                                  : static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    if (got != expected) {
        Fault("a &H or &O value read wrongly");
    }
}

// Halves go to the even neighbour on both sides of zero, so a minus sign
// only flips the result; only -2147483648 has no positive twin.
void checkSign(const std::string& text, const std::string& s, std::optional<std::int32_t> got)
{
    if (!s.empty() && (s[0] == '+' || s[0] == '-' || s[0] == '&')) {
        return;
    }
    const std::optional<std::int32_t> negated = TextToNumber("-" + text);
    if (got) {
        if (negated != -std::int64_t{*got}) {
            Fault("a minus sign does more than flip the value");
        }
    } else if (negated && *negated != kMin) {
        Fault("a refused value is accepted with a minus sign");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> got = TextToNumber(text);

    const std::string s = withoutBlanks(text);
    checkPlainInteger(s, got);
    checkRadix(s, got);
    checkSign(text, s, got);

    // Blanks count nowhere, wherever they stand.
    std::string spaced = text;
    spaced.insert(size / 2, 1, size % 2 ? '\t' : ' ');
    if (TextToNumber(spaced) != got) {
        Fault("a blank changed the value");
    }

    // A number taken from the input's first bytes: any Int32 comes back,
    // anything wider is refused.
    std::uint64_t raw = 0;
    for (std::size_t i = 0; i < size && i < 8; ++i) {
        raw |= std::uint64_t{data[i]} << (8 * i);
    }
    const auto wide = static_cast<std::int64_t>(raw);
    const auto narrow = static_cast<std::int32_t>(wide);
    if (TextToNumber(NumberToText(narrow)) != narrow) {
        Fault("an Int32 does not come back through its text");
    }
    if (TextToNumber(NumberToText(wide)) != inRange(wide)) {
        Fault("a number beyond Int32 is not refused");
    }
    return 0;
}
