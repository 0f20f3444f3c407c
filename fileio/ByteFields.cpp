/*
 * Turns numbers and texts into little-endian bytes and reads them back against a running count of
 * bytes left. The reader's number and text calls both go through bytes(), which alone reads the
 * file, lowers that count and feeds the sum. The count starts at zero, so expect() has to come
 * before the first read.
 */
#include "fileio/ByteFields.h"

#include <algorithm>
#include <array>

namespace karben {

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    for (int k = 0; k < 8; ++k) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
    }
}

void PutText(std::vector<std::uint8_t>& out, std::string_view text, std::uint32_t maxBytes)
{
    // The limit counts bytes, so a multi-byte character there can be split.
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), maxBytes));
    for (int k = 0; k < 4; ++k) {
        out.push_back(static_cast<std::uint8_t>(length >> (8 * k)));
    }
    out.insert(out.end(), text.begin(), text.begin() + length);
}

bool FieldReader::bytes(std::span<std::uint8_t> out)
{
    std::size_t got = 0;
    if (out.size() > m_left) {
        return false;
    }
    // A short read fails with error() at 0, unlike a failed call.
    if (m_error = m_file.read(out, got); m_error != 0 || got != out.size()) {
        return false;
    }
    m_left -= out.size();
    if (m_sum != nullptr) {
        m_sum->add(out);
    }
    return true;
}

bool FieldReader::u64(std::uint64_t& value)
{
    std::array<std::uint8_t, 8> raw{};
    if (!bytes(raw)) {
        return false;
    }
    value = 0;
    for (int k = 7; k >= 0; --k) {
        value = value << 8 | raw[static_cast<std::size_t>(k)];
    }
    return true;
}

bool FieldReader::text(std::string& out, std::uint32_t maxBytes)
{
    std::array<std::uint8_t, 4> raw{};
    if (!bytes(raw)) {
        return false;
    }
    const std::uint32_t length = raw[0] | raw[1] << 8 | raw[2] << 16 | std::uint32_t{raw[3]} << 24;
    // Checked before the resize, so a damaged length cannot cause a huge allocation.
    if (length > maxBytes || length > m_left) {
        return false;
    }
    out.resize(length);
    return bytes(std::span(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
}

} // namespace karben
