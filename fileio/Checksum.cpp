/*
 * Folds a stream into four 64-bit lanes, one 32-byte block at a time. Bytes that do not fill a
 * block wait in m_block for the next call, which completes that block before taking whole ones
 * straight from its input; this keeps the result independent of how the stream is cut.
 */
#include "fileio/Checksum.h"

#include <algorithm>
#include <cstring>

namespace karben {

namespace {

// Byte order fixed by the shifts.
std::uint64_t word(const std::uint8_t* b)
{
    return std::uint64_t{b[0]} | std::uint64_t{b[1]} << 8 | std::uint64_t{b[2]} << 16 | std::uint64_t{b[3]} << 24 |
        std::uint64_t{b[4]} << 32 | std::uint64_t{b[5]} << 40 | std::uint64_t{b[6]} << 48 | std::uint64_t{b[7]} << 56;
}

} // namespace

void Checksum::add(std::span<const std::uint8_t> bytes)
{
    m_length += bytes.size();
    std::size_t k = 0;
    if (m_filled != 0) {
        const std::size_t take = std::min(kBlock - m_filled, bytes.size());
        std::memcpy(m_block.data() + m_filled, bytes.data(), take);
        m_filled += take;
        k = take;
        if (m_filled < kBlock) {
            return;
        }
        for (std::size_t i = 0; i < 4; ++i) {
            m_lanes[i] = round(m_lanes[i], word(m_block.data() + 8 * i));
        }
    }
    std::uint64_t a = m_lanes[0];
    std::uint64_t b = m_lanes[1];
    std::uint64_t c = m_lanes[2];
    std::uint64_t d = m_lanes[3];
    for (; k + kBlock <= bytes.size(); k += kBlock) {
        const std::uint8_t* at = bytes.data() + k;
        a = round(a, word(at));
        b = round(b, word(at + 8));
        c = round(c, word(at + 16));
        d = round(d, word(at + 24));
    }
    m_lanes = {a, b, c, d};
    // With 10 bytes waiting and 100 added, 22 complete the block, 64 go through the loop and the
    // last 14 wait here.
    std::memcpy(m_block.data(), bytes.data() + k, bytes.size() - k);
    m_filled = bytes.size() - k;
}

} // namespace karben
