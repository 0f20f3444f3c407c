#pragma once

// Korean texts as a failing test prints them: readable, not as bytes.

#include <ostream>
#include <string>

namespace karben::test {

// Bytes in the Korean code page 949, as a test compares them. Printed as
// the text they read as, then the bytes: "카르벤" (C4 AB B8 A3 BA A5).
struct Cp949Text {
    std::string bytes;
    friend bool operator==(const Cp949Text&, const Cp949Text&) = default;
};

void PrintTo(const Cp949Text& text, std::ostream* out);

} // namespace karben::test
