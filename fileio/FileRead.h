#pragma once

// Reading a file that exists, from its first byte; never creating or
// changing it.

#include "fileio/OsFile.h"
#include "fileio/Status.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace karben {

// A regular file open for reading. A folder, pipe, socket or device in its
// place is refused before it is opened: reading /dev/zero would never end.
class FileReader {
public:
    // `status` says why when the file cannot be read.
    [[nodiscard]] static FileReader open(std::string_view gameName, Status& status);

    // The file's length when it was opened.
    [[nodiscard]] std::uint64_t size() const { return m_size; }
    // Which file was opened, whatever names lead to it.
    [[nodiscard]] int identity(os::FileId& out) const { return m_file.identity(out); }
    // Fills `out` from where the last read ended; fewer bytes only at the end.
    [[nodiscard]] Status read(std::span<std::uint8_t> out, std::size_t& got);

private:
    explicit FileReader(std::string_view gameName) : m_gameName(gameName) {}

    std::string m_gameName;
    os::File m_file;
    std::uint64_t m_size = 0;
};

struct ReadResult {
    Status status;
    std::vector<std::uint8_t> bytes;
};

// Reads at most maxBytes from the start of an existing file.
[[nodiscard]] ReadResult ReadFilePrefix(std::string_view gameName, std::size_t maxBytes);

} // namespace karben
