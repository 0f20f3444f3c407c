#pragma once

// A 64-bit sum over a stream of bytes, the same however the stream is cut
// into pieces; any damage to a journal changes it. Not proof against forgery.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace karben {

class Checksum {
public:
    Checksum() = default;
    // Another start and multiplier: a second sum independent of the first.
    Checksum(std::uint64_t start, std::uint64_t multiplier) : m_hash(start), m_multiplier(multiplier) {}

    void add(std::span<const std::uint8_t> bytes)
    {
        m_length += bytes.size();
        std::size_t k = 0;
        for (; k < bytes.size() && m_filled != 0; ++k) {
            addByte(bytes[k]);
        }
        // Whole words, byte order fixed by the shifts.
        for (; k + 8 <= bytes.size(); k += 8) {
            const std::uint8_t* b = bytes.data() + k;
            mix(std::uint64_t{b[0]} | std::uint64_t{b[1]} << 8 | std::uint64_t{b[2]} << 16 | std::uint64_t{b[3]} << 24 |
                std::uint64_t{b[4]} << 32 | std::uint64_t{b[5]} << 40 | std::uint64_t{b[6]} << 48 |
                std::uint64_t{b[7]} << 56);
        }
        for (; k < bytes.size(); ++k) {
            addByte(bytes[k]);
        }
    }
    [[nodiscard]] std::uint64_t value() const
    {
        Checksum copy = *this;
        copy.mix(m_word);
        copy.mix(m_length);
        return copy.m_hash;
    }

private:
    void addByte(std::uint8_t byte)
    {
        m_word |= std::uint64_t{byte} << (8 * m_filled);
        if (++m_filled == 8) {
            mix(m_word);
            m_word = 0;
            m_filled = 0;
        }
    }
    void mix(std::uint64_t word)
    {
        m_hash = (m_hash ^ word) * m_multiplier;
        m_hash ^= m_hash >> 29;
    }

    std::uint64_t m_hash = 0x6A09E667F3BCC909u;
    std::uint64_t m_multiplier = 0x9E3779B97F4A7C15u;
    std::uint64_t m_word = 0;
    std::uint64_t m_length = 0;
    unsigned m_filled = 0;
};

// What a whole file holds, as two independent sums (128 bits): a file
// rewritten by another program gives another digest. Made against chance,
// not against someone forging a file.
class Digest {
public:
    using Value = std::array<std::uint64_t, 2>;

    void add(std::span<const std::uint8_t> bytes)
    {
        m_first.add(bytes);
        m_second.add(bytes);
    }
    [[nodiscard]] Value value() const { return {m_first.value(), m_second.value()}; }

private:
    Checksum m_first;
    Checksum m_second{0xBB67AE8584CAA73Bu, 0xD6E8FEB86659FD93u};
};

} // namespace karben
