/*
 * Checks how text is made fit to show inside a message: invisible characters become bracketed
 * codes, broken UTF-8 becomes replacement characters, and long text is shortened with an ellipsis.
 * QuotedText drops the end, while QuotedFileName drops the middle. Lengths are counted in
 * characters after the codes are written out, which shownLength repeats for the results.
 */
#include "textconv/QuotedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace karben {
namespace {

using namespace std::string_literals;

// The texts are std::string and not char pointers, because some contain NUL bytes.
struct QuotedCase {
    const char* what;
    std::string text;
    std::string shown;
};

// The count constructor of std::string repeats a single char, and a Hangul syllable takes three
// bytes.
std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// Characters in a quoted text, counting a written-out code as its letters.
std::size_t shownLength(const std::string& text)
{
    std::size_t length = 0;
    for (const char c : text) {
        // Continuation bytes are skipped, so the three bytes of "…" count as one.
        length += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
    }
    return length;
}

TEST(QuotedText, WritesOutWhatWouldNotShow)
{
    // Literals are split after an escape where the next character would be read as part of it. In
    // the cut cases 39 places remain beside the ellipsis: after 36 digits the five characters of
    // [NUL] no longer fit and are dropped whole, and of a hundred NULs seven fit, taking 35.
    const std::vector<QuotedCase> cases = {
        {"plain digits", "1234", "1234"},
        {"Hangul and a real space", "아린 12", "아린 12"},
        {"empty", "", ""},
        {"a pasted NUL",
         "12\0"s
         "34",
         "12[NUL]34"},
        {"tab, line feed, carriage return", "1\t2\n3\r4", "1[TAB]2[LF]3[CR]4"},
        {"other C0 and DEL", "\x01\x1B\x1F\x7F", "[U+0001][U+001B][U+001F][U+007F]"},
        {"C1 next line",
         "1\xC2\x85"
         "2",
         "1[U+0085]2"},
        {"no-break and ideographic spaces",
         "1\xC2\xA0"
         "2\xE3\x80\x80"
         "3",
         "1[U+00A0]2[U+3000]3"},
        {"right-to-left override",
         "Save\xE2\x80\xAE"
         "100.exe",
         "Save[U+202E]100.exe"},
        {"zero width space and joiner",
         "1\xE2\x80\x8B\xE2\x80\x8D"
         "2",
         "1[U+200B][U+200D]2"},
        {"isolate and byte order mark", "\xE2\x81\xA6x\xEF\xBB\xBF", "[U+2066]x[U+FEFF]"},
        {"line separator",
         "a\xE2\x80\xA8"
         "b",
         "a[U+2028]b"},
        {"a tag character", "a\xF3\xA0\x80\x81", "a[U+E0001]"},
        {"a byte that is not UTF-8",
         "1\xFF"
         "2",
         "1\xEF\xBF\xBD"
         "2"},
        {"a cut sequence", "1\xEA\xB0", "1\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an overlong NUL is no NUL", "\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an encoded surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"four-byte characters stay", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a visible sign that looks like a code stays", "\xE2\x90\x80", "\xE2\x90\x80"},
        {"forty characters are not cut", std::string(40, '7'), std::string(40, '7')},
        {"forty-one are", std::string(41, '7'), std::string(39, '7') + "…"},
        {"32,767 digits", std::string(32767, '9'), std::string(39, '9') + "…"},
        {"Hangul counts as one character each", repeated("가", 41), repeated("가", 39) + "…"},
        {"a code is never cut in half", std::string(36, '1') + "\0"s + "2345", std::string(36, '1') + "…"},
        {"forty characters once written out are not cut", std::string(35, '1') + "\0"s, std::string(35, '1') + "[NUL]"},
        {"a long paste of NULs", std::string(100, '\0'), "[NUL][NUL][NUL][NUL][NUL][NUL][NUL]…"},
    };
    for (const QuotedCase& c : cases) {
        EXPECT_EQ(QuotedText(c.text), c.shown) << c.what;
        EXPECT_LE(shownLength(QuotedText(c.text)), kQuotedLength) << c.what;
    }
}

// A path keeps its drive or top folder and its end, where the file's own
// name is.
TEST(QuotedFileName, KeepsBothEndsOfALongPath)
{
    // The path has 9 + 100 + 9 = 118 characters; 20 from the front, the ellipsis and 59 from the
    // end make 80.
    const std::string path = "D:\\Games\\" + std::string(100, 'k') + "\\Save.001";
    const std::string shown = QuotedFileName(path);
    EXPECT_EQ(shown, path.substr(0, 20) + "…" + path.substr(path.size() - 59));
    EXPECT_EQ(shownLength(shown), kQuotedNameLength);
    // In the last case [TAB] would fill places 19 to 23 and cross the cut at 20, so it is dropped
    // whole. The two places it leaves go to the end, which grows from 59 to 61.
    const std::vector<QuotedCase> cases = {
        {"a short name", "Save.001", "Save.001"},
        {"eighty characters", std::string(80, 'n'), std::string(80, 'n')},
        {"a control in it", "Save\n.001", "Save[LF].001"},
        {"a code at the cut stays whole", std::string(18, 'a') + "\t" + std::string(80, 'b'),
         std::string(18, 'a') + "…" + std::string(61, 'b')},
    };
    for (const QuotedCase& c : cases) {
        EXPECT_EQ(QuotedFileName(c.text), c.shown) << c.what;
    }
}

} // namespace
} // namespace karben
