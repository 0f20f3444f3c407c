#pragma once

// SHA-256 (FIPS 180-4): whether a save is still the file a dump was made
// from, and which content a kept version holds.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace karben {

class Sha256 {
public:
    Sha256();
    void add(std::span<const std::uint8_t> bytes);
    // The digest of everything added; the object is spent afterwards.
    [[nodiscard]] std::array<std::uint8_t, 32> finish();

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> m_state{};
    std::array<std::uint8_t, 64> m_block{};
    std::size_t m_used = 0;
    std::uint64_t m_length = 0; // bytes added
};

// For tests: the portable code, also where the processor has SHA instructions.
void UsePortableSha256(bool portable);

// The digest of `bytes` in lower-case hex.
[[nodiscard]] std::string Sha256Hex(std::span<const std::uint8_t> bytes);

} // namespace karben
