/*
 * Splits a pointer into unescaped tokens, turns a token into an array index and shortens JSON for
 * messages. The functions share no state; ReadPointer leaves digits as text, for ArrayIndex to
 * judge.
 */
#include "cli/JsonPointer.h"

namespace karben::cli {

PointerRead ReadPointer(std::string_view pointer)
{
    PointerRead read;
    if (pointer.empty()) {
        return read; // the whole document
    }
    if (pointer.front() != '/') {
        read.error = "포인터는 \"/\"로 시작해야 합니다 / a pointer must start with \"/\"";
        return read;
    }
    std::string token;
    // Runs one step past the last character so that the end closes a token as "/" does:
    // "/items/2/id" gives three tokens, "/" one empty token.
    for (std::size_t i = 1; i <= pointer.size(); ++i) {
        if (i == pointer.size() || pointer[i] == '/') {
            read.tokens.push_back(std::move(token));
            token.clear();
            continue;
        }
        if (pointer[i] != '~') {
            token += pointer[i];
            continue;
        }
        if (i + 1 == pointer.size() || (pointer[i + 1] != '0' && pointer[i + 1] != '1')) {
            read.tokens.clear();
            read.error =
                "포인터의 \"~\" 뒤에는 0이나 1만 올 수 있습니다 / in a pointer, \"~\" must be followed by 0 or 1";
            return read;
        }
        token += pointer[++i] == '0' ? '~' : '/';
    }
    return read;
}

std::optional<std::size_t> ArrayIndex(std::string_view token)
{
    // Twelve digits keep the value below 10^12, well within a 64-bit size_t.
    if (token.empty() || token.size() > 12 || (token.size() > 1 && token.front() == '0')) {
        return std::nullopt;
    }
    std::size_t value = 0;
    for (const char c : token) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

std::string ShortJson(const std::string& compactJson)
{
    constexpr std::size_t kLongest = 80;
    if (compactJson.size() <= kLongest) {
        return compactJson;
    }
    // A three-byte character at bytes 78 to 80 moves the cut from 80 to 78, dropping it whole.
    std::size_t cut = kLongest;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(compactJson[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return compactJson.substr(0, cut) + "…";
}

} // namespace karben::cli
