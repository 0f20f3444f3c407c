#pragma once

// Test case names CTest can select with -R: letters and digits, with '_'
// for anything else ("two items, one character" is two_items__one_character).

#include <cstdint>
#include <string>
#include <string_view>

namespace karben::test {

inline std::string PlainName(std::string_view text)
{
    std::string name;
    for (const char c : text) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        name += plain ? c : '_';
    }
    return name;
}

// -1 is Minus1.
inline std::string PlainNumber(std::int64_t value)
{
    return value < 0 ? "Minus" + std::to_string(-value) : std::to_string(value);
}

} // namespace karben::test
