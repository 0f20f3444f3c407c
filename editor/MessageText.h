#pragma once

// Texts the user or another program chose (a box's text, a file name), as
// every message and question quotes them: controls written out and long
// texts cut (QuotedText).

#include <QString>

#include <string>

namespace karben {

// A box's text: its start.
[[nodiscard]] QString shownText(const QString& text);

// A file name: its start and its end, where the file's own name is.
[[nodiscard]] QString shownFileName(const std::string& name);

} // namespace karben
