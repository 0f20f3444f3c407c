#pragma once

#include "fileio/Status.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>

namespace karben {

// Little-endian Int32 at `b`, whatever the machine's byte order.
[[nodiscard]] inline std::int32_t GetInt32(const std::uint8_t* b)
{
    const std::uint32_t v =
        std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    return static_cast<std::int32_t>(v);
}

inline void PutInt32(std::uint8_t* b, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    b[0] = static_cast<std::uint8_t>(v);
    b[1] = static_cast<std::uint8_t>(v >> 8);
    b[2] = static_cast<std::uint8_t>(v >> 16);
    b[3] = static_cast<std::uint8_t>(v >> 24);
}

// Reads little-endian fields from outside data, held whole (a span) or
// arriving chunk by chunk (a file read piece by piece into one buffer).
// Every read is checked against what is left; a failed read moves nothing.
class ChunkReader {
public:
    // Puts the next bytes at the start of `into`; `got` 0 at the end.
    using Refill = std::function<Status(std::span<std::uint8_t> into, std::size_t& got)>;

    explicit ChunkReader(std::span<const std::uint8_t> whole);
    // `expectedSize` is what the source says it holds; `buffer` must take
    // the largest single field read (401 bytes).
    ChunkReader(std::uint64_t expectedSize, std::span<std::uint8_t> buffer, Refill refill);

    [[nodiscard]] std::uint64_t position() const { return m_consumed; }
    // What the source can still give, as far as is known; counts are checked
    // against this before anything is allocated for them.
    [[nodiscard]] std::uint64_t remaining() const;
    // The source's own failure (an I/O error), if a read met one.
    [[nodiscard]] const Status& sourceStatus() const { return m_sourceStatus; }

    // `n` bytes in a row, or null when the data ends before them.
    [[nodiscard]] const std::uint8_t* take(std::size_t n);

    [[nodiscard]] bool readInt32(std::int32_t& out)
    {
        const std::uint8_t* b = take(4);
        if (b == nullptr) {
            return false;
        }
        out = GetInt32(b);
        return true;
    }

    template <std::size_t N>
    [[nodiscard]] bool readBytes(std::array<std::uint8_t, N>& out)
    {
        const std::uint8_t* b = take(N);
        if (b == nullptr) {
            return false;
        }
        std::memcpy(out.data(), b, N);
        return true;
    }

    // Whole records of `size` bytes straight into `into`: what the buffer
    // holds is copied, the rest is read from the source into place, so a
    // long run is copied once. Returns the bytes of the whole records that
    // arrived; a record cut short stays unread, as take() leaves it.
    [[nodiscard]] std::size_t readInto(std::span<std::uint8_t> into, std::size_t size);

private:
    // At least `n` bytes in the buffer from m_pos on, if the source has them.
    [[nodiscard]] bool fill(std::size_t n);

    const std::uint8_t* m_data;
    std::size_t m_pos = 0;
    std::size_t m_end;
    std::uint64_t m_consumed = 0;
    std::uint64_t m_expected;
    std::span<std::uint8_t> m_buffer;
    Refill m_refill;
    bool m_ended = false;
    Status m_sourceStatus;
};

} // namespace karben
