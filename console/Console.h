#pragma once

// Text to the console. Every text of the programs is UTF-8. A Windows
// console shows UTF-8 bytes written through the C runtime in pieces, and a
// character cut between two pieces comes out garbled whatever the code page
// (949 or 65001): to a console the text goes out whole, as UTF-16 through
// WriteConsoleW, which needs no code page, so the console's is never
// changed. Redirected to a file or a pipe, the UTF-8 bytes go as they are.

#include <memory>
#include <ostream>
#include <string_view>

namespace karben::console {

enum class Stream { Output, Error };

// The stream is a console window, not a file or a pipe (always false
// outside Windows: a terminal there takes the bytes as they are).
[[nodiscard]] bool IsConsole(Stream stream);

// A program without a console of its own (the window) writes to the one it
// was started from, if any: true when the stream leads somewhere now.
[[nodiscard]] bool AttachParentConsole(Stream stream);

// Writes the text in one go; false when it could not.
bool WriteText(Stream stream, std::string_view utf8);

// The stream as a std::ostream. To a console, its text is kept until a flush
// (or 64 KiB) and written whole characters at a time through WriteText;
// otherwise it is `redirected` itself, so the bytes are what they were.
class ConsoleStream {
public:
    ConsoleStream(Stream stream, std::ostream& redirected);
    ~ConsoleStream();
    ConsoleStream(const ConsoleStream&) = delete;
    ConsoleStream& operator=(const ConsoleStream&) = delete;

    [[nodiscard]] std::ostream& stream() { return m_console ? *m_console : m_redirected; }

private:
    class Buffer;
    std::unique_ptr<Buffer> m_buffer;
    std::unique_ptr<std::ostream> m_console;
    std::ostream& m_redirected;
};

// Where a UTF-8 text may be cut without cutting a character: its length, or
// less when it ends in the middle of one.
[[nodiscard]] std::size_t WholeCharacters(std::string_view utf8);

} // namespace karben::console
