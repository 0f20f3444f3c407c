/*
 * Prints code page 949 bytes as quoted text, followed by their hex values in brackets.
 */
#include "support/PrintText.h"

#include "textconv/AnsiText.h"

#include <cstdint>
#include <cstdio>
#include <span>

namespace karben::test {

void PrintTo(const Cp949Text& text, std::ostream* out)
{
    // Unsigned bytes keep C4 as C4 in the hex; a signed char would widen to FFFFFFC4.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.bytes.data()),
                                              text.bytes.size());
    *out << '"' << AnsiFieldToText(bytes) << "\" (";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(bytes[i]));
        *out << (i > 0 ? " " : "") << hex;
    }
    *out << ')';
}

} // namespace karben::test
