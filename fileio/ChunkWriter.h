#pragma once

// Writing bytes made on demand, one reused buffer at a time: a 64 MB save
// never needs a 64 MB buffer.

#include "fileio/Comparison.h"
#include "fileio/OsFile.h"
#include "fileio/Status.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace karben {

inline constexpr std::size_t kChunkSize = std::size_t{256} << 10;

// Room for one chunk of a file of `fileSize` bytes, left uninitialised:
// every byte is written before it is read.
class ChunkBuffer {
public:
    explicit ChunkBuffer(std::uint64_t fileSize);
    [[nodiscard]] std::span<std::uint8_t> span() const { return {m_bytes.get(), m_size}; }

private:
    std::size_t m_size;
    std::unique_ptr<std::uint8_t[]> m_bytes;
};

struct ChunkWrite {
    Status status;
    // Nothing at or after it was changed, also when the write failed.
    std::uint64_t changedUpTo = 0;
};

// The new bytes of every range (in increasing order), made by `bytes` a
// chunk at a time and written at their offsets.
[[nodiscard]] ChunkWrite WriteRanges(os::File& file, std::string_view gameName, std::span<const os::ByteRange> ranges,
                                     const ByteMaker& bytes, std::span<std::uint8_t> buffer);

// The same for `size` bytes from the file's first byte. `done` is how far
// the file was changed, also when it fails.
[[nodiscard]] Status WriteChunks(os::File& file, std::string_view gameName, std::uint64_t size, const ByteMaker& bytes,
                                 std::span<std::uint8_t> buffer, std::uint64_t& done);

} // namespace karben
