#include "textconv/AnsiText.h"

#include <algorithm>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

namespace karben {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

#ifdef _WIN32

void appendUtf8(std::string& out, const wchar_t* wide, int length)
{
    int utf8Length = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (utf8Length <= 0) {
        return;
    }
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(utf8Length));
    WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data() + at, utf8Length, nullptr, nullptr);
}

// The system's ANSI code page decides, as it does for the game.
class Converter {
public:
    [[nodiscard]] bool valid() const { return true; }

    [[nodiscard]] bool isLeadByte(unsigned char b) const { return IsDBCSLeadByteEx(CP_ACP, b) != 0; }

    // Converts all of `bytes` or nothing (false); `out` gets the text on success.
    bool convertStrict(std::string_view bytes, std::string& out) const
    {
        const int length = static_cast<int>(bytes.size());
        int wideLength = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
        if (wideLength <= 0) {
            return false;
        }
        std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(), wideLength);
        appendUtf8(out, wide.data(), wideLength);
        return true;
    }
};

#else

// The game is Korean, so where no system code page exists its own (CP949,
// Microsoft's table, which glibc's iconv matches) is the one to assume.
// Opened once per thread: opening costs more than converting a name.
class Converter {
public:
    Converter() = default;
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter()
    {
        if (valid()) {
            iconv_close(m_cd);
        }
    }

    [[nodiscard]] bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    [[nodiscard]] bool isLeadByte(unsigned char b) const { return b >= 0x81 && b <= 0xFE; }

    // Converts all of `bytes` or nothing (false); `out` gets the text on success.
    bool convertStrict(std::string_view bytes, std::string& out) const
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        std::string converted;
        char buffer[256];
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            std::size_t result = iconv(m_cd, &in, &inLeft, &outPtr, &outLeft);
            converted.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                return false;
            }
        }
        out += converted;
        return true;
    }

private:
    iconv_t m_cd = iconv_open("UTF-8", "CP949");
};

#endif

Converter& converter()
{
    thread_local Converter instance;
    return instance;
}

// No converter at all: keep ASCII, mark everything else.
std::string asciiOnly(std::string_view bytes)
{
    std::string out;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80) {
            out.push_back(c);
        } else {
            out += kReplacement;
        }
    }
    return out;
}

// Some character is invalid, and the converters do not say reliably where
// (iconv swallows A2 E8 whole before it complains), so go one character at a
// time: a bad one becomes U+FFFD and the rest of the name still converts. A
// failed pair whose second byte could be a letter of its own gives that
// letter back.
std::string convertEachCharacter(const Converter& conv, std::string_view bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const bool pair = conv.isLeadByte(lead) && i + 1 < bytes.size();
        const std::size_t unit = pair ? 2 : 1;
        if (conv.convertStrict(bytes.substr(i, unit), out)) {
            i += unit;
            continue;
        }
        out += kReplacement;
        i += (pair && static_cast<unsigned char>(bytes[i + 1]) >= 0x80) ? 2 : 1;
    }
    return out;
}

std::string convert(std::string_view bytes)
{
    const Converter& conv = converter();
    if (!conv.valid()) {
        return asciiOnly(bytes);
    }
    std::string out;
    if (bytes.empty() || conv.convertStrict(bytes, out)) {
        return out;
    }
    return convertEachCharacter(conv, bytes);
}

} // namespace

std::string AnsiFieldToText(std::span<const std::uint8_t> field)
{
    auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    std::string_view bytes(reinterpret_cast<const char*>(field.data()), static_cast<std::size_t>(end - field.begin()));
    return convert(bytes);
}

} // namespace karben
