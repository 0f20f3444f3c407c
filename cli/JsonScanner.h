#pragma once

// A strict JSON reader that hands the same events to the same handler as
// nlohmann's SAX parser, several times faster on the large patches and dumps
// the command line reads. It takes exactly the texts nlohmann takes (a UTF-8
// byte order mark first, then RFC 8259 JSON with well-formed UTF-8) and gives
// the same values: a number without sign, fraction or exponent is unsigned,
// one with a sign is signed, one that does not fit 64 bits or has a fraction
// or exponent is a double read by strtod. It says only whether the text was
// taken; on a refusal the caller reads the text again with nlohmann for its
// message. Every read is checked against the end of the text, and nesting
// is kept on a heap stack, never the call stack. The text is either whole in
// memory or read from a JsonSource a piece at a time, so that a large file is
// never held whole.

#include "textconv/HexDigit.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace karben::cli {

// Where a text read a piece at a time comes from.
class JsonSource {
public:
    virtual ~JsonSource() = default;
    // Up to `room` bytes into `out`; 0 at the end or on a failure, which the
    // source keeps to say.
    virtual std::size_t read(char* out, std::size_t room) = 0;
};

template <class Handler>
class JsonScanner {
public:
    JsonScanner(std::string_view text, Handler& handler)
        : m_at(text.data()), m_end(text.data() + text.size()), m_handler(handler)
    {}
    JsonScanner(JsonSource& source, Handler& handler) : m_handler(handler), m_source(&source) {}

    // Whether the whole text is one JSON value with only whitespace after it,
    // and the handler took every event.
    [[nodiscard]] bool run()
    {
        (void)fill(3);
        if (m_at != m_end && static_cast<unsigned char>(*m_at) == 0xEF) {
            if (m_end - m_at < 3 || static_cast<unsigned char>(m_at[1]) != 0xBB ||
                static_cast<unsigned char>(m_at[2]) != 0xBF) {
                return false;
            }
            m_at += 3;
        }
        std::vector<bool> inObject; // of each open container
        skipSpace();
        for (;;) {
            // A value is due.
            if (atEnd()) {
                return false;
            }
            if (*m_at == '{' || *m_at == '[') {
                const bool object = *m_at == '{';
                ++m_at;
                if (!(object ? m_handler.start_object(std::size_t(-1)) : m_handler.start_array(std::size_t(-1)))) {
                    return false;
                }
                skipSpace();
                if (!atEnd() && *m_at == (object ? '}' : ']')) {
                    ++m_at;
                    if (!(object ? m_handler.end_object() : m_handler.end_array())) {
                        return false;
                    }
                } else {
                    inObject.push_back(object);
                    if (object && !member()) {
                        return false;
                    }
                    continue;
                }
            } else if (!scalar()) {
                return false;
            }
            // After a value: a comma, the end of its container, or the end of the text.
            for (;;) {
                skipSpace();
                if (inObject.empty()) {
                    return atEnd();
                }
                if (atEnd()) {
                    return false;
                }
                const bool object = inObject.back();
                if (*m_at == ',') {
                    ++m_at;
                    skipSpace();
                    if (object && !member()) {
                        return false;
                    }
                    break;
                }
                if (*m_at != (object ? '}' : ']')) {
                    return false;
                }
                ++m_at;
                if (!(object ? m_handler.end_object() : m_handler.end_array())) {
                    return false;
                }
                inObject.pop_back();
            }
        }
    }

private:
    // Whether the text ends here (read on from the source if there is one).
    bool atEnd() { return m_at == m_end && !fill(1); }

    // At least `need` bytes from m_at on, when the text has them: the bytes
    // from the mark (or m_at) on move to the front of the buffer and the
    // source fills the rest. False when fewer are left.
    bool fill(std::size_t need)
    {
        if (static_cast<std::size_t>(m_end - m_at) >= need) {
            return true;
        }
        if (m_source == nullptr || m_sourceEnded) {
            return false;
        }
        constexpr std::size_t kPiece = std::size_t{1} << 20;
        const char* keep = m_mark != nullptr ? m_mark : m_at;
        const auto kept = static_cast<std::size_t>(m_end - keep);
        const auto atOffset = static_cast<std::size_t>(m_at - keep);
        if (kept > 0 && keep != m_buffer.data()) {
            std::memmove(m_buffer.data(), keep, kept);
        }
        // Room doubles from 4 KB to a megabyte past what is kept: a small
        // text costs no large buffer.
        constexpr std::size_t kFirst = std::size_t{1} << 12;
        if (m_buffer.size() < kept + kFirst || m_buffer.size() < std::min(kept + kPiece, 2 * m_buffer.size())) {
            m_buffer.resize(std::max(kept + kFirst, std::min(kept + kPiece, 2 * m_buffer.size())));
        }
        std::size_t have = kept;
        while (have < atOffset + need && have < m_buffer.size()) {
            const std::size_t got = m_source->read(m_buffer.data() + have, m_buffer.size() - have);
            if (got == 0) {
                m_sourceEnded = true;
                break;
            }
            have += got;
        }
        if (m_mark != nullptr) {
            m_mark = m_buffer.data();
        }
        m_at = m_buffer.data() + atOffset;
        m_end = m_buffer.data() + have;
        return static_cast<std::size_t>(m_end - m_at) >= need;
    }

    void skipSpace()
    {
        while (!atEnd() && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) {
            ++m_at;
        }
    }

    // A key, its colon and the space before the value.
    bool member()
    {
        if (atEnd() || *m_at != '"' || !string()) {
            return false;
        }
        if (!m_handler.key(m_text)) {
            return false;
        }
        skipSpace();
        if (atEnd() || *m_at != ':') {
            return false;
        }
        ++m_at;
        skipSpace();
        return true;
    }

    bool scalar()
    {
        switch (*m_at) {
        case '"':
            return string() && m_handler.string(m_text);
        case 't':
            return word("true") && m_handler.boolean(true);
        case 'f':
            return word("false") && m_handler.boolean(false);
        case 'n':
            return word("null") && m_handler.null();
        default:
            return number();
        }
    }

    bool word(std::string_view expected)
    {
        if (!fill(expected.size()) || std::string_view(m_at, expected.size()) != expected) {
            return false;
        }
        m_at += expected.size();
        return true;
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // The number's token stays in the buffer while it is read: m_mark holds
    // its start.
    bool number()
    {
        m_mark = m_at;
        const bool taken = numberToken();
        m_mark = nullptr;
        return taken;
    }

    bool numberToken()
    {
        const bool negative = *m_at == '-';
        if (negative) {
            ++m_at;
        }
        if (atEnd() || !digit(*m_at)) {
            return false;
        }
        if (*m_at == '0') {
            ++m_at;
        } else {
            while (!atEnd() && digit(*m_at)) {
                ++m_at;
            }
        }
        bool integer = true;
        if (!atEnd() && *m_at == '.') {
            integer = false;
            ++m_at;
            if (atEnd() || !digit(*m_at)) {
                return false;
            }
            while (!atEnd() && digit(*m_at)) {
                ++m_at;
            }
        }
        if (!atEnd() && (*m_at == 'e' || *m_at == 'E')) {
            integer = false;
            ++m_at;
            if (!atEnd() && (*m_at == '+' || *m_at == '-')) {
                ++m_at;
            }
            if (atEnd() || !digit(*m_at)) {
                return false;
            }
            while (!atEnd() && digit(*m_at)) {
                ++m_at;
            }
        }
        const char* const start = m_mark;
        if (integer) {
            if (negative) {
                std::int64_t value = 0;
                if (std::from_chars(start, m_at, value).ec == std::errc()) {
                    return m_handler.number_integer(value);
                }
            } else {
                std::uint64_t value = 0;
                if (std::from_chars(start, m_at, value).ec == std::errc()) {
                    return m_handler.number_unsigned(value);
                }
            }
        }
        // As nlohmann reads a float, or an integer beyond 64 bits: strtod on the token.
        m_token.assign(start, m_at);
        const double value = std::strtod(m_token.c_str(), nullptr);
        if (!std::isfinite(value)) {
            return false;
        }
        return m_handler.number_float(value, m_token);
    }

    // Four hex digits after "\u"; -1 when they are not there.
    long hex4()
    {
        if (m_end - m_at < 4) {
            return -1;
        }
        long value = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = HexDigitValue(m_at[i]);
            if (d < 0) {
                return -1;
            }
            value = value * 16 + d;
        }
        m_at += 4;
        return value;
    }

    void putCodePoint(long code)
    {
        if (code < 0x80) {
            m_text += static_cast<char>(code);
        } else if (code < 0x800) {
            m_text += static_cast<char>(0xC0 | (code >> 6));
            m_text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            m_text += static_cast<char>(0xE0 | (code >> 12));
            m_text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            m_text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            m_text += static_cast<char>(0xF0 | (code >> 18));
            m_text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            m_text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            m_text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool escape()
    {
        // The longest escape: a letter, four digits, then "\\u" and four more.
        (void)fill(11);
        if (m_at == m_end) {
            return false;
        }
        const char c = *m_at++;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            m_text += c;
            return true;
        case 'b':
            m_text += '\b';
            return true;
        case 'f':
            m_text += '\f';
            return true;
        case 'n':
            m_text += '\n';
            return true;
        case 'r':
            m_text += '\r';
            return true;
        case 't':
            m_text += '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        long code = hex4();
        if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF)) {
            return false; // a low surrogate alone
        }
        if (code >= 0xD800 && code <= 0xDBFF) {
            // A high surrogate takes a low one straight after it.
            if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u') {
                return false;
            }
            m_at += 2;
            const long low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        putCodePoint(code);
        return true;
    }

    static bool continuation(unsigned char c, unsigned char low = 0x80, unsigned char high = 0xBF)
    {
        return c >= low && c <= high;
    }

    // One well-formed UTF-8 sequence of two to four bytes, as RFC 3629 has
    // it: no overlong forms, no surrogates, nothing past U+10FFFF.
    bool utf8()
    {
        (void)fill(4);
        const auto at = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(m_at[i]); };
        const unsigned char lead = at(0);
        const std::ptrdiff_t left = m_end - m_at;
        std::ptrdiff_t length = 0;
        bool good = false;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            good = left >= 2 && continuation(at(1));
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
            good = left >= 3 && continuation(at(1), low, high) && continuation(at(2));
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
            good = left >= 4 && continuation(at(1), low, high) && continuation(at(2)) && continuation(at(3));
        }
        if (!good) {
            return false;
        }
        m_text.append(m_at, static_cast<std::size_t>(length));
        m_at += length;
        return true;
    }

    // The bytes a string holds as they are: printable ASCII but the quote
    // and the backslash.
    static constexpr std::array<bool, 256> kPlain = [] {
        std::array<bool, 256> plain{};
        for (std::size_t c = 0x20; c < 0x80; ++c) {
            plain[c] = c != '"' && c != '\\';
        }
        return plain;
    }();

    // The string that starts at the quote under m_at, into m_text.
    bool string()
    {
        ++m_at;
        m_text.clear();
        for (;;) {
            const char* run = m_at;
            while (m_at != m_end && kPlain[static_cast<unsigned char>(*m_at)]) {
                ++m_at;
            }
            m_text.append(run, static_cast<std::size_t>(m_at - run));
            if (m_at == m_end) {
                // The end of what is read so far, not of the string.
                if (!fill(1)) {
                    return false;
                }
                continue;
            }
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c == '\\') {
                ++m_at;
                if (!escape()) {
                    return false;
                }
            } else if (c < 0x20 || !utf8()) {
                return false;
            }
        }
    }

    const char* m_at = nullptr;
    const char* m_end = nullptr;
    Handler& m_handler;
    JsonSource* m_source = nullptr;
    bool m_sourceEnded = false;
    std::vector<char> m_buffer;   // of a text read from a source
    const char* m_mark = nullptr; // kept in the buffer from here on
    std::string m_text;           // the string or key just read
    std::string m_token;          // the number just read, for strtod
};

} // namespace karben::cli
