/*
 * Hands out consecutive bytes either from one block in memory or from a source that refills a
 * buffer. take() lends a pointer into the buffer, and readInto() copies whole records, going
 * straight from the source to the target once the buffer is empty. Both share m_pos, m_end and
 * m_consumed, so calls can be mixed.
 */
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
    // The max prevents an underflow when the source holds more than expected: with 100 expected,
    // 90 consumed and 20 buffered, the answer is 20.
    return std::max(m_expected, m_consumed + buffered) - m_consumed;
}

const std::uint8_t* ChunkReader::take(std::size_t n)
{
    // A refill moves the buffer's content, so a pointer from an earlier take() is good only until
    // the next call.
    if (m_end - m_pos < n && !fill(n)) {
        return nullptr;
    }
    const std::uint8_t* at = m_data + m_pos;
    m_pos += n;
    m_consumed += n;
    return at;
}

std::size_t ChunkReader::readInto(std::span<std::uint8_t> into, std::size_t size)
{
    const std::size_t buffered = std::min(into.size(), m_end - m_pos);
    if (buffered > 0) {
        std::memcpy(into.data(), m_data + m_pos, buffered);
        m_pos += buffered;
    }
    std::size_t have = buffered;
    while (have < into.size() && !m_ended) {
        std::size_t got = 0;
        Status status = m_refill(into.subspan(have), got);
        if (!status || got == 0) {
            m_sourceStatus = std::move(status);
            m_ended = true;
            break;
        }
        have += got;
    }
    // The size must not be zero. With 10 bytes and records of 4, 8 are delivered and 2 are kept
    // for the next call.
    const std::size_t whole = have - have % size;
    const std::size_t cut = have - whole;
    if (cut > 0 && have == buffered) {
        m_pos -= cut;
    } else if (cut > 0) {
        // The buffer was used up: the cut record's bytes become its content.
        std::memcpy(m_buffer.data(), into.data() + whole, cut);
        m_pos = 0;
        m_end = cut;
    }
    m_consumed += whole;
    return whole;
}

bool ChunkReader::fill(std::size_t n)
{
    // A reader over a whole block starts out ended, so it stops here and its constant data is
    // never written.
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
            // An error and a plain end both stop the refills; m_sourceStatus tells them apart, and
            // bytes already buffered stay readable.
            m_ended = true;
            return false;
        }
        m_end += got;
    }
    return true;
}

} // namespace karben
