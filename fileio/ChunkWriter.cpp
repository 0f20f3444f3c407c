/*
 * Fills one reused buffer from a byte maker and writes it out, chunk after chunk, until the
 * requested size is written or an error ends the loop.
 */
#include "fileio/ChunkWriter.h"

#include "fileio/FileMessages.h"

#include <algorithm>

namespace karben {

// At least 1 byte, even for size 0: with an empty buffer, WriteChunks would loop without
// advancing.
ChunkBuffer::ChunkBuffer(std::uint64_t fileSize)
    : m_size(static_cast<std::size_t>(std::clamp<std::uint64_t>(fileSize, 1, kChunkSize))),
      m_bytes(std::make_unique_for_overwrite<std::uint8_t[]>(m_size))
{}

Status WriteChunks(os::File& file, std::string_view gameName, std::uint64_t size, const ByteMaker& bytes,
                   std::span<std::uint8_t> buffer, std::uint64_t& done)
{
    done = 0;
    if (const int error = file.seekTo(0); error != 0) {
        return SystemFailure(gameName, kWriteFailed, error);
    }
    while (done < size) {
        const std::span<std::uint8_t> chunk =
            buffer.first(static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - done)));
        bytes(done, chunk);
        std::size_t put = 0;
        const int error = file.write(chunk, put);
        // Counted before the error is looked at, so what a failing write did put is included.
        done += put;
        if (error != 0) {
            return SystemFailure(gameName, kWriteFailed, error);
        }
    }
    return Status::success();
}

} // namespace karben
