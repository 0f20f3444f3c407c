#include "savedata/ChunkReader.h"

#include <utility>

namespace karben {

ChunkReader::ChunkReader(std::span<const std::uint8_t> whole)
    : m_data(whole.data()), m_end(whole.size()), m_expected(whole.size()), m_ended(true)
{}

ChunkReader::ChunkReader(std::uint64_t expectedSize, std::span<std::uint8_t> buffer, Refill refill)
    : m_data(buffer.data()), m_end(0), m_expected(expectedSize), m_buffer(buffer), m_refill(std::move(refill))
{}

std::uint64_t ChunkReader::remaining() const
{
    const std::uint64_t buffered = m_end - m_pos;
    if (m_ended) {
        return buffered;
    }
    return std::max(m_expected, m_consumed + buffered) - m_consumed;
}

const std::uint8_t* ChunkReader::take(std::size_t n)
{
    if (m_end - m_pos < n && !fill(n)) {
        return nullptr;
    }
    const std::uint8_t* at = m_data + m_pos;
    m_pos += n;
    m_consumed += n;
    return at;
}

bool ChunkReader::fill(std::size_t n)
{
    if (m_ended || n > m_buffer.size()) {
        return false;
    }
    // What is left moves to the front; the source fills in behind it.
    const std::size_t left = m_end - m_pos;
    std::memmove(m_buffer.data(), m_buffer.data() + m_pos, left);
    m_pos = 0;
    m_end = left;
    while (m_end < n) {
        std::size_t got = 0;
        Status status = m_refill(m_buffer.subspan(m_end), got);
        if (!status || got == 0) {
            // From here on the data ends where it ended.
            m_sourceStatus = std::move(status);
            m_ended = true;
            return false;
        }
        m_end += got;
    }
    return true;
}

} // namespace karben
