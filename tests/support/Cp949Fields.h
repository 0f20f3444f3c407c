#pragma once

// Name fields in Microsoft's code page 949 and the text each must give,
// shared by the iconv conversion and the one through Windows' code page.

#include "support/TextFields.h"

#include <string>
#include <vector>

namespace karben::test {

struct FieldCase {
    const char* label;
    Bytes field;
    std::string expected; // UTF-8
};

inline std::vector<FieldCase> Cp949FieldCases()
{
    Bytes twentyGa;
    std::string twentyGaText;
    for (int i = 0; i < 20; ++i) {
        twentyGa.insert(twentyGa.end(), {0xB0, 0xA1});
        twentyGaText += "가";
    }
    return {
        {"all zero", Padded({}), ""},
        {"zero first, text after", Padded({0x00, 'A', 'B'}), ""},
        {"ABC, zero, XYZ", Padded({'A', 'B', 'C', 0x00, 'X', 'Y', 'Z'}), "ABC"},
        {"zero ends the name", Padded({0xC4, 0xAB, 0x00, 0xB8, 0xA3}), "카"},
        // Only Microsoft's table has 갂 at 81 41; IBM's 949 gives "¬A".
        {"81 41", Padded({0x81, 0x41}), "갂"},
        {"B0 A1", Padded({0xB0, 0xA1}), "가"},
        {"C8 FE, last of the KS X 1001 rows", Padded({0xC8, 0xFE}), "힝"},
        {"A1 A1, ideographic space", Padded({0xA1, 0xA1}), "\u3000"},
        {"Korean name", Padded({0xC8, 0xAB, 0xB1, 0xE6, 0xB5, 0xBF}), "홍길동"},
        {"Hangul and ASCII", Padded({'L', 'v', '3', ' ', 0xC4, 0xAB, 0xB8, 0xA3, 0xBA, 0xA5}), "Lv3 카르벤"},
        // The two bytes of one character convert together even where the
        // second is an ASCII letter on its own.
        {"trail bytes in the ASCII range", Padded({'A', 0x81, 0x41, 'B', 0x81, 0x61, 'C'}), "A갂B갵C"},
        {"20 Hangul, no zero", twentyGa, twentyGaText},
        {"empty field", Bytes{}, ""},
    };
}

} // namespace karben::test
