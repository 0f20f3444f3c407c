#include "textconv/NumberText.h"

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

int hexDigit(char c)
{
    if (isDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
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
        int d = hexDigit(s[pos]);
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
    // Blanks count nowhere, not even between digits: "1 000" is 1000.
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (!isBlank(c)) {
            s.push_back(c);
        }
    }

    if (s.size() >= 2 && s[0] == '&') {
        if (s[1] == 'H' || s[1] == 'h') {
            return readRadix(s, 2, 16);
        }
        if (s[1] == 'O' || s[1] == 'o') {
            return readRadix(s, 2, 8);
        }
        return 0;
    }

    // Collect sign, digits, one point and an exponent into a form from_chars
    // reads ("D" becomes "e"); the first character that cannot continue ends it.
    std::size_t pos = 0;
    std::string number;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        if (s[pos] == '-') {
            number.push_back('-');
        }
        ++pos;
    }
    // `order` is the decimal magnitude of the leading non-zero digit (1 for
    // the units place, 0 for tenths, ...); it tells an overflow from an
    // underflow when from_chars gives up.
    std::size_t digits = 0;
    long long intDigits = 0;
    long long fracDigits = 0;
    long long leadingIntIndex = -1;  // 1-based index of the leading non-zero integer digit
    long long leadingFracIndex = -1; // 1-based index of the leading non-zero fraction digit
    bool point = false;
    for (; pos < s.size(); ++pos) {
        char c = s[pos];
        if (isDigit(c)) {
            number.push_back(c);
            ++digits;
            if (!point) {
                ++intDigits;
            } else {
                ++fracDigits;
            }
            if (c != '0' && leadingIntIndex < 0 && leadingFracIndex < 0) {
                if (!point) {
                    leadingIntIndex = intDigits;
                } else {
                    leadingFracIndex = fracDigits;
                }
            }
        } else if (c == '.' && !point) {
            point = true;
            number.push_back('.');
        } else {
            break;
        }
    }
    if (digits == 0) {
        return 0;
    }
    bool seenNonZero = leadingIntIndex > 0 || leadingFracIndex > 0;
    long long order = leadingIntIndex > 0 ? intDigits - leadingIntIndex + 1 : 1 - leadingFracIndex;

    long long exponent = 0;
    if (pos < s.size() && (s[pos] == 'E' || s[pos] == 'e' || s[pos] == 'D' || s[pos] == 'd')) {
        std::size_t e = pos + 1;
        bool negative = false;
        if (e < s.size() && (s[e] == '+' || s[e] == '-')) {
            negative = s[e++] == '-';
        }
        if (e < s.size() && isDigit(s[e])) {
            for (; e < s.size() && isDigit(s[e]); ++e) {
                if (exponent < 100000) {
                    exponent = exponent * 10 + (s[e] - '0');
                }
            }
            if (negative) {
                exponent = -exponent;
            }
            number += 'e';
            number += std::to_string(exponent);
        }
    }
    if (!seenNonZero) {
        return 0;
    }

    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too small for a double is 0; too large is refused.
        if (order + exponent <= 0) {
            return 0;
        }
        return std::nullopt;
    }
    if (error != std::errc() || end != number.data() + number.size()) {
        return 0;
    }

    double rounded = roundHalfEven(value);
    if (rounded < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(rounded);
}

} // namespace karben
