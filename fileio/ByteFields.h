#pragma once

// The little-endian fields the journal and the kept versions write and read
// back: a 64-bit number, and a text after its 32-bit length.

#include "fileio/Checksum.h"
#include "fileio/OsFile.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace karben {

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t value);
// The text cut to `maxBytes`, after its length.
void PutText(std::vector<std::uint8_t>& out, std::string_view text, std::uint32_t maxBytes);

// Reads those fields from `file`, each checked against the bytes the file is
// known to hold still, so that no length read from it is trusted.
class FieldReader {
public:
    explicit FieldReader(os::File& file) : m_file(file) {}

    // The bytes left to read from here on.
    void expect(std::uint64_t left) { m_left = left; }
    [[nodiscard]] std::uint64_t left() const { return m_left; }
    // Every byte read from now on also goes into `sum`.
    void sumInto(Checksum* sum) { m_sum = sum; }
    // The system's reason when a read failed on a call, not on the bytes.
    [[nodiscard]] int error() const { return m_error; }

    [[nodiscard]] bool bytes(std::span<std::uint8_t> out);
    [[nodiscard]] bool u64(std::uint64_t& value);
    // A text of at most `maxBytes`.
    [[nodiscard]] bool text(std::string& out, std::uint32_t maxBytes);

private:
    os::File& m_file;
    std::uint64_t m_left = 0;
    Checksum* m_sum = nullptr;
    int m_error = 0;
};

} // namespace karben
