#include "textconv/QuotedText.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace karben {

namespace {

constexpr char32_t kInvalid = 0xFFFD;

// One code point from `text` at `at`, moving `at` past it; a byte that does
// not start a valid sequence is U+FFFD and moves one byte.
char32_t nextCodePoint(std::string_view text, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        least = 0x10000;
    } else {
        ++at;
        return kInvalid;
    }
    if (text.size() - at < length) {
        ++at;
        return kInvalid;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0u) != 0x80u) {
            ++at;
            return kInvalid;
        }
        code = code << 6 | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and codes past U+10FFFF are not UTF-8.
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        ++at;
        return kInvalid;
    }
    at += length;
    return code;
}

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Controls (C0, DEL, C1), the invisible format and direction characters, the
// line and paragraph separators, and the spaces that look like U+0020 but are
// not one.
bool writtenOut(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || c == 0x061C || c == 0x1680 || c == 0x180E ||
        (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 ||
        c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) || c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F);
}

// What one character shows as, and how many characters that takes.
struct Shown {
    std::string text;
    std::size_t length = 1;
};

Shown shown(char32_t c)
{
    switch (c) {
    case 0x00:
        return {"[NUL]", 5};
    case 0x09:
        return {"[TAB]", 5};
    case 0x0A:
        return {"[LF]", 4};
    case 0x0D:
        return {"[CR]", 4};
    default:
        break;
    }
    Shown piece;
    if (writtenOut(c)) {
        char code[16];
        const int length = std::snprintf(code, sizeof code, "[U+%04X]", static_cast<unsigned>(c));
        piece.text = code;
        piece.length = static_cast<std::size_t>(length);
    } else {
        appendUtf8(piece.text, c);
    }
    return piece;
}

// The text written out; longer than `limit` characters, whole pieces from
// its start up to `startLength` characters, "…", and as many whole pieces
// from its end as fit; with a `startLength` of 0, from its start and "…".
std::string quoted(std::string_view utf8, std::size_t limit, std::size_t startLength)
{
    std::vector<Shown> pieces;
    std::size_t total = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        pieces.push_back(shown(nextCodePoint(utf8, at)));
        total += pieces.back().length;
    }
    std::string out;
    const auto append = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            out += pieces[i].text;
        }
    };
    if (total <= limit) {
        append(0, pieces.size());
        return out;
    }
    const std::size_t room = limit - 1;
    const bool fromStart = startLength == 0;
    std::size_t head = 0;
    std::size_t length = 0;
    const std::size_t headRoom = fromStart ? room : startLength;
    while (head < pieces.size() && length + pieces[head].length <= headRoom) {
        length += pieces[head++].length;
    }
    std::size_t tail = pieces.size();
    while (!fromStart && tail > head && length + pieces[tail - 1].length <= room) {
        length += pieces[--tail].length;
    }
    append(0, head);
    out += "…";
    if (!fromStart) {
        append(tail, pieces.size());
    }
    return out;
}

} // namespace

std::string QuotedText(std::string_view utf8)
{
    return quoted(utf8, kQuotedLength, 0);
}

std::string QuotedFileName(std::string_view utf8)
{
    return quoted(utf8, kQuotedNameLength, kQuotedNameLength / 4);
}

} // namespace karben
