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

// True and the text appended when `bytes` are valid in the system code page.
bool convertStrict(const char* bytes, int length, std::string& out)
{
    int wideLength = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, length, nullptr, 0);
    if (wideLength <= 0) {
        return false;
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, length, wide.data(), wideLength);
    appendUtf8(out, wide.data(), wideLength);
    return true;
}

std::string convert(std::string_view bytes)
{
    std::string out;
    if (bytes.empty() || convertStrict(bytes.data(), static_cast<int>(bytes.size()), out)) {
        return out;
    }
    // Some byte is invalid: go character by character so that only the bad
    // bytes become U+FFFD and the rest of the name survives.
    for (std::size_t i = 0; i < bytes.size();) {
        const BYTE lead = static_cast<BYTE>(bytes[i]);
        const bool pair = IsDBCSLeadByteEx(CP_ACP, lead) && i + 1 < bytes.size();
        const int unit = pair ? 2 : 1;
        if (convertStrict(bytes.data() + i, unit, out)) {
            i += static_cast<std::size_t>(unit);
            continue;
        }
        // A failed pair whose second byte could be a letter of its own gives
        // that letter back.
        out += kReplacement;
        i += (pair && static_cast<BYTE>(bytes[i + 1]) >= 0x80) ? 2 : 1;
    }
    return out;
}

#else

// Converts all of `bytes` or nothing (false); `out` gets the text on success.
bool convertStrict(iconv_t cd, const char* bytes, std::size_t length, std::string& out)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes);
    std::size_t inLeft = length;
    std::string converted;
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        converted.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            return false;
        }
    }
    out += converted;
    return true;
}

bool isLeadByte(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}

// The game is Korean, so where no system code page exists its own (CP949,
// Microsoft's table, which glibc's iconv matches) is the one to assume.
// Opened once per thread: opening costs more than converting a name.
struct Cp949Converter {
    iconv_t cd = iconv_open("UTF-8", "CP949");
    Cp949Converter() = default;
    Cp949Converter(const Cp949Converter&) = delete;
    Cp949Converter& operator=(const Cp949Converter&) = delete;
    ~Cp949Converter()
    {
        if (valid()) {
            iconv_close(cd);
        }
    }
    bool valid() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

std::string convert(std::string_view bytes)
{
    std::string out;
    thread_local Cp949Converter converter;
    iconv_t cd = converter.cd;
    if (!converter.valid()) {
        // No converter at all: keep ASCII, mark everything else.
        for (char c : bytes) {
            if (static_cast<unsigned char>(c) < 0x80) {
                out.push_back(c);
            } else {
                out += kReplacement;
            }
        }
        return out;
    }
    if (!convertStrict(cd, bytes.data(), bytes.size(), out)) {
        // Some character is invalid. iconv does not say reliably where it
        // stopped (it swallows A2 E8 whole before it complains), so go one
        // character at a time: a bad one becomes U+FFFD and the rest of the
        // name still converts. A failed pair whose second byte could be a
        // letter of its own gives that letter back.
        out.clear();
        for (std::size_t i = 0; i < bytes.size();) {
            const auto lead = static_cast<unsigned char>(bytes[i]);
            const bool pair = isLeadByte(lead) && i + 1 < bytes.size();
            const std::size_t unit = pair ? 2 : 1;
            if (convertStrict(cd, bytes.data() + i, unit, out)) {
                i += unit;
                continue;
            }
            out += kReplacement;
            i += (pair && static_cast<unsigned char>(bytes[i + 1]) >= 0x80) ? 2 : 1;
        }
    }
    return out;
}

#endif

} // namespace

std::string AnsiFieldToText(std::span<const std::uint8_t> field)
{
    auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    std::string_view bytes(reinterpret_cast<const char*>(field.data()), static_cast<std::size_t>(end - field.begin()));
    return convert(bytes);
}

} // namespace karben
