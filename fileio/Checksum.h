#pragma once

// A sum over a stream of bytes, the same however the stream is cut into
// pieces: any damage to a journal, or another program's bytes in a file,
// changes it. Four independent lanes of 64 bits over 32-byte blocks (the
// rounds of xxHash64), so that it runs at the speed of memory. Made against
// chance, not against someone forging a file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace karben {

class Checksum {
public:
    // Built optimised even in a debug build (see CMakeLists.txt): every byte
    // of a save goes through it several times.
    void add(std::span<const std::uint8_t> bytes);

    [[nodiscard]] std::uint64_t value() const { return finish(0); }
    // Another 64 bits of the same state, for a digest of 128.
    [[nodiscard]] std::uint64_t secondValue() const { return finish(kPrime3); }

private:
    static constexpr std::size_t kBlock = 32;
    static constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87u;
    static constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Fu;
    static constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9u;
    static constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63u;

    static std::uint64_t rotl(std::uint64_t x, int r) { return x << r | x >> (64 - r); }
    static std::uint64_t round(std::uint64_t lane, std::uint64_t input)
    {
        return rotl(lane + input * kPrime2, 31) * kPrime1;
    }
    [[nodiscard]] std::uint64_t finish(std::uint64_t seed) const
    {
        std::uint64_t h = seed ^ m_length * kPrime1;
        for (std::size_t i = 0; i < 4; ++i) {
            h = rotl(h ^ round(0, m_lanes[i]), 27 + static_cast<int>(i)) * kPrime1 + kPrime4;
        }
        for (std::size_t k = 0; k < m_filled; ++k) {
            h = rotl(h ^ m_block[k] * kPrime4, 11) * kPrime1;
        }
        h ^= h >> 33;
        h *= kPrime2;
        h ^= h >> 29;
        h *= kPrime3;
        return h ^ h >> 32;
    }

    std::array<std::uint64_t, 4> m_lanes{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    std::array<std::uint8_t, kBlock> m_block{};
    std::size_t m_filled = 0;
    std::uint64_t m_length = 0;
};

// What a whole file holds, in 128 bits: a file rewritten by another program
// gives another digest.
class Digest {
public:
    using Value = std::array<std::uint64_t, 2>;

    void add(std::span<const std::uint8_t> bytes) { m_sum.add(bytes); }
    [[nodiscard]] Value value() const { return {m_sum.value(), m_sum.secondValue()}; }

private:
    Checksum m_sum;
};

} // namespace karben
