/*
 * Converts UTF-8 to code page 949 with the platform's own converter, Windows API or iconv, behind
 * one signature. Both versions give back the whole text or nothing, so a caller never gets a
 * partly converted name.
 */
#include "tools/Cp949.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <vector>

namespace karben::demo {

#ifdef _WIN32

std::optional<std::string> EncodeCp949(std::string_view utf8)
{
    if (utf8.empty()) {
        return std::string();
    }
    const int size = static_cast<int>(utf8.size());
    // The first call only measures. MB_ERR_INVALID_CHARS makes malformed UTF-8 yield 0 here, so
    // the filling call below can do without the flag.
    const int wideSize = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (wideSize <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), wideSize);
    BOOL lossy = FALSE;
    // `lossy` turns true when a character had to be replaced by the default one, which counts as
    // failure.
    const int outSize = WideCharToMultiByte(949, 0, wide.data(), wideSize, nullptr, 0, nullptr, &lossy);
    if (outSize <= 0 || lossy) {
        return std::nullopt;
    }
    std::string out(static_cast<std::size_t>(outSize), '\0');
    WideCharToMultiByte(949, 0, wide.data(), wideSize, out.data(), outSize, nullptr, nullptr);
    return out;
}

#else

std::optional<std::string> EncodeCp949(std::string_view utf8)
{
    // glibc's CP949 is Microsoft's table.
    const iconv_t converter = iconv_open("CP949", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string in(utf8);
    // Ample room: a CP949 character takes at most two bytes, a UTF-8 one at least one.
    std::vector<char> out(in.size() * 2 + 4);
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    if (done == static_cast<std::size_t>(-1) || inLeft != 0) {
        return std::nullopt;
    }
    return std::string(out.data(), out.size() - outLeft);
}

#endif

} // namespace karben::demo
