#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

namespace karben::fuzz {

// Stops the run with the broken property named; libFuzzer keeps the input.
[[noreturn]] inline void Fault(const char* what)
{
    std::fprintf(stderr, "FUZZ FAULT: %s\n", what);
    std::abort();
}

// A heap block of exactly `size` bytes, so AddressSanitizer flags a read
// even one byte past the end of the input.
class ExactCopy {
public:
    ExactCopy(const std::uint8_t* data, std::size_t size) : m_bytes(new std::uint8_t[size]), m_size(size)
    {
        if (size > 0) {
            std::memcpy(m_bytes.get(), data, size);
        }
    }

    [[nodiscard]] std::span<const std::uint8_t> bytes() const { return {m_bytes.get(), m_size}; }

private:
    std::unique_ptr<std::uint8_t[]> m_bytes;
    std::size_t m_size;
};

} // namespace karben::fuzz
