#include "textconv/NumberText.h"

#include "textconv/HexDigit.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace karben {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::optional<std::int32_t> fromUnsigned32(std::uint64_t value)
{
    // Up to FFFF the value is a 16-bit two's complement number, as the game's
    // tools read it; above that a 32-bit one. Beyond 32 bits there is no Int32.
    if (value <= 0xFFFF) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    }
    if (value <= 0xFFFFFFFF) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    return std::nullopt;
}

std::optional<std::int32_t> readRadix(const std::string& s, std::size_t pos, int radix)
{
    std::uint64_t value = 0;
    for (; pos < s.size(); ++pos) {
        int d = HexDigitValue(s[pos]);
        if (d < 0 || d >= radix) {
            break;
        }
        value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
        if (value > 0xFFFFFFFF) {
            return std::nullopt;
        }
    }
    return fromUnsigned32(value);
}

// Halves go to the even neighbour, whatever the floating-point mode is.
double roundHalfEven(double x)
{
    double r = std::round(x); // halves away from zero
    if (std::fabs(x - std::trunc(x)) == 0.5 && std::fmod(r, 2.0) != 0.0) {
        r -= std::copysign(1.0, x);
    }
    return r;
}

// Blanks count nowhere, not even between digits: "1 000" is 1000.
std::string withoutBlanks(std::string_view text)
{
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (!isBlank(c)) {
            s.push_back(c);
        }
    }
    return s;
}

// The sign, digits and one point at the start of `s`, in a form from_chars
// reads.
struct DecimalPart {
    std::string number;
    std::size_t end = 0; // first character that cannot continue it
    std::size_t digits = 0;
    bool nonZero = false;
    // Decimal magnitude of the leading non-zero digit (1 for the units place,
    // 0 for tenths, ...); it tells an overflow from an underflow when
    // from_chars gives up.
    long long order = 0;
};

DecimalPart readDecimal(const std::string& s)
{
    DecimalPart part;
    std::size_t pos = 0;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        if (s[pos] == '-') {
            part.number.push_back('-');
        }
        ++pos;
    }
    long long intDigits = 0;
    long long fracDigits = 0;
    long long leadingIntIndex = -1;  // 1-based index of the leading non-zero integer digit
    long long leadingFracIndex = -1; // 1-based index of the leading non-zero fraction digit
    bool point = false;
    for (; pos < s.size(); ++pos) {
        const char c = s[pos];
        if (c == '.' && !point) {
            point = true;
            part.number.push_back('.');
            continue;
        }
        if (!isDigit(c)) {
            break;
        }
        part.number.push_back(c);
        ++part.digits;
        long long& place = point ? fracDigits : intDigits;
        ++place;
        if (c != '0' && leadingIntIndex < 0 && leadingFracIndex < 0) {
            (point ? leadingFracIndex : leadingIntIndex) = place;
        }
    }
    part.end = pos;
    part.nonZero = leadingIntIndex > 0 || leadingFracIndex > 0;
    part.order = leadingIntIndex > 0 ? intDigits - leadingIntIndex + 1 : 1 - leadingFracIndex;
    return part;
}

// "E" or "D" (either case), an optional sign and digits from `pos`; 0 when
// there is none. Large exponents are capped: they overflow a double anyway.
long long readExponent(const std::string& s, std::size_t pos)
{
    if (pos >= s.size() || (s[pos] != 'E' && s[pos] != 'e' && s[pos] != 'D' && s[pos] != 'd')) {
        return 0;
    }
    std::size_t e = pos + 1;
    bool negative = false;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) {
        negative = s[e++] == '-';
    }
    long long exponent = 0;
    for (; e < s.size() && isDigit(s[e]); ++e) {
        if (exponent < 100000) {
            exponent = exponent * 10 + (s[e] - '0');
        }
    }
    return negative ? -exponent : exponent;
}

// The rounded value, or nothing outside Int32.
std::optional<std::int32_t> roundedToInt32(double value)
{
    const double rounded = roundHalfEven(value);
    if (rounded < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(rounded);
}

std::optional<std::int32_t> decimalNumber(const std::string& s)
{
    DecimalPart part = readDecimal(s);
    if (part.digits == 0 || !part.nonZero) {
        return 0;
    }
    const long long exponent = readExponent(s, part.end);
    if (exponent != 0) {
        part.number += 'e';
        part.number += std::to_string(exponent);
    }

    double value = 0;
    auto [end, error] = std::from_chars(part.number.data(), part.number.data() + part.number.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too small for a double is 0; too large is refused.
        if (part.order + exponent <= 0) {
            return 0;
        }
        return std::nullopt;
    }
    if (error != std::errc() || end != part.number.data() + part.number.size()) {
        return 0;
    }
    return roundedToInt32(value);
}

} // namespace

std::string NumberToText(std::int64_t value)
{
    return std::to_string(value);
}

std::string SlotNumberText(int slot)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", slot);
    return buffer;
}

std::optional<std::int32_t> TextToNumber(std::string_view text)
{
    const std::string s = withoutBlanks(text);
    if (s.size() >= 2 && s[0] == '&') {
        if (s[1] == 'H' || s[1] == 'h') {
            return readRadix(s, 2, 16);
        }
        if (s[1] == 'O' || s[1] == 'o') {
            return readRadix(s, 2, 8);
        }
        return 0;
    }
    return decimalNumber(s);
}

} // namespace karben
