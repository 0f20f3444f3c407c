#pragma once

// Texts of outside origin (a box's text, a file name) as a message quotes
// them: every character that would not show, or would turn the message
// around, is written out, and a long text is cut.

#include <cstddef>
#include <string>
#include <string_view>

namespace karben {

// A quoted text shows at most this many characters, "…" included; a file
// name more, since its folders are what tell the player where it is.
inline constexpr std::size_t kQuotedLength = 40;
inline constexpr std::size_t kQuotedNameLength = 80;

// UTF-8 in, UTF-8 out. NUL, tab, line feed and carriage return show as
// [NUL], [TAB], [LF] and [CR]; every other control, format or direction
// character and every space other than U+0020 as its code, e.g. [U+0085],
// [U+202E], [U+3000]: screen readers read them out as well. A byte that is
// not UTF-8 shows as U+FFFD. Longer than kQuotedLength characters, the text
// keeps its first kQuotedLength - 1 of them (never half of a [..]) and "…".
[[nodiscard]] std::string QuotedText(std::string_view utf8);

// The same for a file name, cut to kQuotedNameLength characters in the
// middle: the start says the drive or the top folder, the end the file's
// own name and the folders nearest to it.
[[nodiscard]] std::string QuotedFileName(std::string_view utf8);

} // namespace karben
