/*
 * Helpers for tests of text fields: one fills a name out to its fixed width, the other decodes a
 * string sequence by sequence to judge whether it is UTF-8.
 */
#pragma once

#include "support/SaveBytes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace karben::test {

// A name field of `size` bytes: the given bytes, then zeros.
inline Bytes Padded(Bytes bytes, std::size_t size = 40)
{
    // Input longer than `size` is cut to it.
    bytes.resize(size, 0);
    return bytes;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
inline bool IsValidUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        // C0 and C1 are missing below because they could only start overlong forms.
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
        } else {
            return false;
        }
        if (text.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) {
                return false;
            }
            // Each trail byte adds six bits: EA B0 80 goes from A to 2B0 to AC00.
            code = code << 6 | (next & 0x3Fu);
        }
        // Two-byte forms need no check here, as a lead of C2 or more already gives at least 0x80.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))) {
            return false;
        }
        if (code >= 0xD800 && code <= 0xDFFF) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace karben::test
