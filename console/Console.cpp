/*
 * Sends UTF-8 text to standard output or error, choosing the route by what the handle leads to.
 * WriteText is the single exit: a console gets UTF-16 through writeConsole, anything else gets the
 * bytes through writeBytes, and outside Windows stdio takes them. ConsoleStream puts a
 * std::ostream in front of it for a console: its Buffer collects text, WholeCharacters finds how
 * much may go, and an incomplete last character waits for the next flush. A program with no
 * console calls AttachParentConsole before building a ConsoleStream, since the constructor tests
 * the handle just once.
 */
#include "console/Console.h"

#include <cstdio>
#include <streambuf>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace karben::console {

namespace {

#ifdef _WIN32
HANDLE handleOf(Stream stream)
{
    return GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

// FILE_TYPE_CHAR alone is not enough, as the NUL device has that type too; GetConsoleMode succeeds
// only for a real console.
bool isConsoleHandle(HANDLE handle)
{
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
        GetConsoleMode(handle, &mode);
}

bool writeConsole(HANDLE handle, std::string_view utf8)
{
    // The first call only measures. With flags 0 malformed bytes become replacement characters
    // instead of failing the call.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (size <= 0) {
        return false;
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    // Older consoles refuse very long writes; a pair of surrogates stays together.
    std::size_t at = 0;
    while (at < wide.size()) {
        std::size_t n = std::min<std::size_t>(wide.size() - at, 8192);
        // With 10000 units left and a high surrogate at index 8191, n drops to 8191 and the pair
        // opens the next piece.
        if (at + n < wide.size() && IS_HIGH_SURROGATE(wide[at + n - 1])) {
            --n;
        }
        DWORD written = 0;
        // A success that wrote nothing counts as a failure, or the loop would not end.
        if (!WriteConsoleW(handle, wide.data() + at, static_cast<DWORD>(n), &written, nullptr) || written == 0) {
            return false;
        }
        at += written;
    }
    return true;
}

bool writeBytes(HANDLE handle, std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        // WriteFile takes a 32-bit count, so a longer text goes in pieces of at most 1 GiB.
        const DWORD n = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(handle, bytes.data(), n, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}
#endif

} // namespace

std::size_t WholeCharacters(std::string_view utf8)
{
    // The last lead byte within the last four, and whether its character is all there.
    for (std::size_t back = 1; back <= 4 && back <= utf8.size(); ++back) {
        const auto byte = static_cast<unsigned char>(utf8[utf8.size() - back]);
        if ((byte & 0xC0) == 0x80) {
            continue; // a continuation byte
        }
        // For "a" followed by EA B0, the lead EA is found at back 2 but needs 3 bytes, so the cut
        // falls after "a", at 1. Four continuation bytes in a row hold no lead, and the full
        // length is returned, so malformed text is not held back.
        const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? utf8.size() - back : utf8.size();
    }
    return utf8.size();
}

bool IsConsole(Stream stream)
{
#ifdef _WIN32
    return isConsoleHandle(handleOf(stream));
#else
    (void)stream;
    return false;
#endif
}

bool AttachParentConsole(Stream stream)
{
#ifdef _WIN32
    const HANDLE handle = handleOf(stream);
    // A handle that is already there, such as a redirection to a file, is kept.
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        return true;
    }
    // Once: a second call finds the console already attached.
    static const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    if (!attached) {
        return false;
    }
    // Read access is needed as well, because GetConsoleMode asks for it and IsConsole relies on
    // that call. The handle stays open, as it becomes the standard one.
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        return false;
    }
    return SetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, console) != 0;
#else
    (void)stream;
    return true;
#endif
}

bool WriteText(Stream stream, std::string_view utf8)
{
    if (utf8.empty()) {
        return true;
    }
#ifdef _WIN32
    const HANDLE handle = handleOf(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    return isConsoleHandle(handle) ? writeConsole(handle, utf8) : writeBytes(handle, utf8);
#else
    std::FILE* file = stream == Stream::Output ? stdout : stderr;
    return std::fwrite(utf8.data(), 1, utf8.size(), file) == utf8.size() && std::fflush(file) == 0;
#endif
}

// Sets up no put area, so single characters arrive through overflow and runs through xsputn, both
// ending in m_pending.
class ConsoleStream::Buffer : public std::streambuf {
public:
    explicit Buffer(Stream stream) : m_stream(stream) {}
    // A last character still incomplete here is dropped with the buffer.
    ~Buffer() override { (void)sync(); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        m_pending.push_back(traits_type::to_char_type(c));
        // Returning eof makes the ostream set badbit, which is how a failed write reaches the
        // caller.
        return writeIfFull() ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize n) override
    {
        m_pending.append(text, static_cast<std::size_t>(n));
        return writeIfFull() ? n : 0;
    }
    int sync() override { return writeWhole() ? 0 : -1; }

private:
    static constexpr std::size_t kLimit = std::size_t{64} << 10;

    bool writeIfFull() { return m_pending.size() < kLimit || writeWhole(); }
    // A character cut by the flush waits for the rest of it.
    bool writeWhole()
    {
        const std::size_t whole = WholeCharacters(m_pending);
        const bool written = WriteText(m_stream, std::string_view(m_pending).substr(0, whole));
        // The text goes even when the write failed, so it is not sent twice and m_pending cannot
        // grow without end. At most 3 bytes of a cut character remain.
        m_pending.erase(0, whole);
        return written;
    }

    Stream m_stream;
    std::string m_pending;
};

ConsoleStream::ConsoleStream(Stream stream, std::ostream& redirected) : m_redirected(redirected)
{
    if (IsConsole(stream)) {
        // The ostream points into the buffer, so the buffer is made first; m_console is declared
        // after it and therefore destroyed before it.
        m_buffer = std::make_unique<Buffer>(stream);
        m_console = std::make_unique<std::ostream>(m_buffer.get());
        // As std::cerr: an error shows at once.
        if (stream == Stream::Error) {
            m_console->setf(std::ios::unitbuf);
        }
    }
}

ConsoleStream::~ConsoleStream()
{
    if (m_console) {
        m_console->flush();
    }
}

} // namespace karben::console
