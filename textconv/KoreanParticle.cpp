#include "textconv/KoreanParticle.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace karben {

namespace {

// How the text ends when read aloud.
enum class Ending { Vowel, Rieul, Consonant, Unknown };

constexpr char32_t kInvalid = 0xFFFD;

// UTF-8 to code points; a broken sequence is one U+FFFD per byte.
std::vector<char32_t> decode(std::string_view text)
{
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[at]);
        std::size_t length = lead < 0x80 ? 1
            : (lead >> 5) == 0x6         ? 2
            : (lead >> 4) == 0xE         ? 3
            : (lead >> 3) == 0x1E        ? 4
                                         : 0;
        if (length == 0 || at + length > text.size()) {
            out.push_back(kInvalid);
            ++at;
            continue;
        }
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[at + k]);
            valid = valid && (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(kInvalid);
            ++at;
            continue;
        }
        out.push_back(point);
        at += length;
    }
    return out;
}

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

bool isLatin(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

char32_t lower(char32_t c)
{
    return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

// Marks a reader passes over at the end of a word.
bool isClosingMark(char32_t c)
{
    switch (c) {
    case U'"':
    case U'\'':
    case U']':
    case U'>':
    case U'}':
    case U'\u201D': // ”
    case U'\u2019': // ’
    case U'\u300B': // 》
    case U'\u3009': // 〉
    case U'\u300D': // 」
    case U'\u300F': // 』
    case U'.':
    case U',':
    case U'!':
    case U'?':
    case U':':
    case U';':
    case U' ':
    case U'\t':
    case U'\n':
    case U'\r':
        return true;
    default:
        return false;
    }
}

bool isClosingBracket(char32_t c)
{
    return c == U')' || c == U'\uFF09';
}

bool isOpeningBracket(char32_t c)
{
    return c == U'(' || c == U'\uFF08';
}

// The digits 0 to 9 as read: 영 일 이 삼 사 오 육 칠 팔 구.
constexpr std::array<Ending, 10> kDigitEndings = {
    Ending::Consonant, Ending::Rieul,     Ending::Vowel, Ending::Consonant, Ending::Vowel,
    Ending::Vowel,     Ending::Consonant, Ending::Rieul, Ending::Rieul,     Ending::Vowel};
// The units of four zeros each: 만 억 조 경 해 자 양 구 간 정 재 극.
constexpr std::array<Ending, 12> kMyriadEndings = {
    Ending::Consonant, Ending::Consonant, Ending::Vowel,     Ending::Consonant, Ending::Vowel, Ending::Vowel,
    Ending::Consonant, Ending::Vowel,     Ending::Consonant, Ending::Consonant, Ending::Vowel, Ending::Consonant};

// A number is read by its value: 10 is 십, 100 백, 1000 천, 20000 이만; a
// number of zeros alone is 영. Leading zeros are not read ("002" is 이).
Ending digitsEnding(const std::vector<char32_t>& digits)
{
    std::size_t first = 0;
    while (first < digits.size() && digits[first] == U'0') {
        ++first;
    }
    if (first == digits.size()) {
        return Ending::Consonant; // 영
    }
    std::size_t zeros = 0;
    while (digits[digits.size() - 1 - zeros] == U'0') {
        ++zeros;
    }
    if (zeros == 0) {
        return kDigitEndings[static_cast<std::size_t>(digits.back() - U'0')];
    }
    if (zeros < 4) {
        return Ending::Consonant; // 십, 백, 천
    }
    const std::size_t unit = zeros / 4 - 1;
    return unit < kMyriadEndings.size() ? kMyriadEndings[unit] : Ending::Unknown;
}

// English letters by their usual sound: an abbreviation in capitals ("HP",
// "DEX") letter by letter, where only L, M, N and R end in a consonant (엘,
// 엠, 엔, 알); a word by its last sound, a silent final e passed over
// ("file" 파일, "save" 세이브, "item" 아이템, "help" 헬프).
Ending latinEnding(const std::vector<char32_t>& letters)
{
    bool capitals = true;
    for (const char32_t c : letters) {
        capitals = capitals && c >= U'A' && c <= U'Z';
    }
    if (letters.size() == 1 || (capitals && letters.size() <= 4)) {
        switch (lower(letters.back())) {
        case U'l':
        case U'r':
            return Ending::Rieul;
        case U'm':
        case U'n':
            return Ending::Consonant;
        default:
            return Ending::Vowel;
        }
    }
    std::size_t end = letters.size();
    const auto isVowelLetter = [](char32_t c) {
        c = lower(c);
        return c == U'a' || c == U'e' || c == U'i' || c == U'o' || c == U'u' || c == U'y';
    };
    if (lower(letters[end - 1]) == U'e' && !isVowelLetter(letters[end - 2])) {
        --end;
    }
    const char32_t last = lower(letters[end - 1]);
    if (last == U'l') {
        return Ending::Rieul;
    }
    if (last == U'm' || last == U'n' || (last == U'g' && end >= 2 && lower(letters[end - 2]) == U'n')) {
        return Ending::Consonant;
    }
    return Ending::Vowel;
}

Ending endingOf(std::vector<char32_t> text)
{
    while (!text.empty()) {
        const char32_t last = text.back();
        if (isClosingMark(last)) {
            text.pop_back();
            continue;
        }
        if (isClosingBracket(last)) {
            // Before "(...)" the word outside is read on.
            int depth = 0;
            std::size_t at = text.size();
            while (at > 0) {
                --at;
                if (isClosingBracket(text[at])) {
                    ++depth;
                } else if (isOpeningBracket(text[at]) && --depth == 0) {
                    break;
                }
            }
            if (depth == 0 && at > 0) {
                text.resize(at);
            } else {
                text.pop_back(); // no word outside: the text inside
            }
            continue;
        }
        if (last >= 0xAC00 && last <= 0xD7A3) {
            const char32_t final = (last - 0xAC00) % 28;
            return final == 0 ? Ending::Vowel : final == 8 ? Ending::Rieul : Ending::Consonant;
        }
        if (last >= 0x3131 && last <= 0x314E) { // a consonant letter alone, by its name (리을, 기역 ...)
            return last == 0x3139 ? Ending::Rieul : Ending::Consonant;
        }
        if (last >= 0x314F && last <= 0x3163) {
            return Ending::Vowel;
        }
        if (isDigit(last)) {
            // "1,000" is one number.
            std::vector<char32_t> digits;
            std::size_t at = text.size();
            while (at > 0 && (isDigit(text[at - 1]) || (text[at - 1] == U',' && at >= 2 && isDigit(text[at - 2])))) {
                --at;
                if (text[at] != U',') {
                    digits.insert(digits.begin(), text[at]);
                }
            }
            return digitsEnding(digits);
        }
        if (isLatin(last)) {
            std::size_t at = text.size();
            while (at > 0 && isLatin(text[at - 1])) {
                --at;
            }
            return latinEnding(std::vector<char32_t>(text.begin() + static_cast<std::ptrdiff_t>(at), text.end()));
        }
        return Ending::Unknown;
    }
    return Ending::Unknown;
}

struct Pair {
    std::string_view afterConsonant;
    std::string_view afterVowel;
    std::string_view unknown;
};

Pair pairOf(Particle particle)
{
    switch (particle) {
    case Particle::SubjectIga:
        return {"이", "가", "이(가)"};
    case Particle::ObjectEulReul:
        return {"을", "를", "을(를)"};
    case Particle::TopicEunNeun:
        return {"은", "는", "은(는)"};
    case Particle::WithGwaWa:
        return {"과", "와", "과(와)"};
    case Particle::ToEuroRo:
        return {"으로", "로", "(으)로"};
    }
    return {};
}

} // namespace

std::string_view ParticleFor(std::string_view word, Particle particle)
{
    const Pair pair = pairOf(particle);
    switch (endingOf(decode(word))) {
    case Ending::Vowel:
        return pair.afterVowel;
    case Ending::Rieul:
        // 로 after ㄹ as after a vowel ("파일로"); the others as after any consonant.
        return particle == Particle::ToEuroRo ? pair.afterVowel : pair.afterConsonant;
    case Ending::Consonant:
        return pair.afterConsonant;
    case Ending::Unknown:
        break;
    }
    return pair.unknown;
}

std::string WithParticle(std::string_view word, Particle particle)
{
    std::string out(word);
    out += ParticleFor(word, particle);
    return out;
}

} // namespace karben
