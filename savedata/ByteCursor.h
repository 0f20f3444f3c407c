/*
 * Moves a position through a block of bytes, reading or writing 32-bit integers and fixed-size
 * arrays with no padding between them. Neither class owns its bytes, so the memory must outlive
 * the cursor. The reader reports a short input by returning false, while the writer relies on its
 * caller for enough room.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace karben {

// Reads little-endian fields from outside data. Every read is checked against
// what is left (never `pos + n > size`, which can overflow); a failed read
// moves nothing.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    [[nodiscard]] std::size_t position() const { return m_pos; }
    // Cannot wrap below zero, because m_pos advances only after a check that the bytes are there.
    [[nodiscard]] std::size_t remaining() const { return m_bytes.size() - m_pos; }

    [[nodiscard]] bool readInt32(std::int32_t& out)
    {
        if (remaining() < 4) {
            return false;
        }
        const std::uint8_t* b = m_bytes.data() + m_pos;
        // Shifting makes the result independent of the host's byte order, and the casts come first
        // so that no bit is shifted into an int's sign. FE FF FF FF gives 0xFFFFFFFE, which is -2.
        std::uint32_t v =
            std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
        out = static_cast<std::int32_t>(v);
        m_pos += 4;
        return true;
    }

    template <std::size_t N>
    [[nodiscard]] bool readBytes(std::array<std::uint8_t, N>& out)
    {
        if (remaining() < N) {
            return false;
        }
        std::memcpy(out.data(), m_bytes.data() + m_pos, N);
        m_pos += N;
        return true;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

// Mirror of ByteReader over a buffer already sized to the layout.
class ByteWriter {
public:
    explicit ByteWriter(std::span<std::uint8_t> bytes) : m_bytes(bytes) {}

    [[nodiscard]] std::size_t position() const { return m_pos; }

    // Nothing is checked here: at least 4 bytes must be left in the buffer.
    void writeInt32(std::int32_t value)
    {
        std::uint32_t v = static_cast<std::uint32_t>(value);
        std::uint8_t* b = m_bytes.data() + m_pos;
        b[0] = static_cast<std::uint8_t>(v);
        b[1] = static_cast<std::uint8_t>(v >> 8);
        b[2] = static_cast<std::uint8_t>(v >> 16);
        b[3] = static_cast<std::uint8_t>(v >> 24);
        m_pos += 4;
    }

    template <std::size_t N>
    void writeBytes(const std::array<std::uint8_t, N>& in)
    {
        std::memcpy(m_bytes.data() + m_pos, in.data(), N);
        m_pos += N;
    }

private:
    std::span<std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

} // namespace karben
