/*
 * Writes generated bytes through one reused buffer, asking the ByteMaker for each piece just
 * before it goes to the file. WriteChunks is WriteRanges over a single range from offset 0, so
 * both stop at the first error.
 */
#include "fileio/ChunkWriter.h"

#include "fileio/FileMessages.h"

#include <algorithm>
#include <utility>

namespace karben {

// At least one byte even for an empty file, because WriteRanges would never advance with an empty
// buffer.
ChunkBuffer::ChunkBuffer(std::uint64_t fileSize)
    : m_size(static_cast<std::size_t>(std::clamp<std::uint64_t>(fileSize, 1, kChunkSize))),
      m_bytes(std::make_unique_for_overwrite<std::uint8_t[]>(m_size))
{}

ChunkWrite WriteRanges(os::File& file, std::string_view gameName, std::span<const os::ByteRange> ranges,
                       const ByteMaker& bytes, std::span<std::uint8_t> buffer)
{
    ChunkWrite result;
    for (const os::ByteRange& range : ranges) {
        if (const int error = file.seekTo(range.offset); error != 0) {
            result.status = SystemFailure(gameName, kWriteFailed, error);
            return result;
        }
        for (std::uint64_t done = 0; done < range.length;) {
            // A 600 KiB range with a 256 KiB buffer goes out as 256, 256 and 88 KiB.
            const std::span<std::uint8_t> piece =
                buffer.first(static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), range.length - done)));
            bytes(range.offset + done, piece);
            std::size_t put = 0;
            const int error = file.write(piece, put);
            // Set before the error check, so the part of a failed write that reached the file
            // counts too. It marks the end of all changes only because the ranges increase.
            result.changedUpTo = range.offset + done + put;
            if (error != 0) {
                result.status = SystemFailure(gameName, kWriteFailed, error);
                return result;
            }
            done += piece.size();
        }
    }
    return result;
}

Status WriteChunks(os::File& file, std::string_view gameName, std::uint64_t size, const ByteMaker& bytes,
                   std::span<std::uint8_t> buffer, std::uint64_t& done)
{
    const os::ByteRange whole{0, size};
    ChunkWrite written = WriteRanges(file, gameName, {&whole, 1}, bytes, buffer);
    done = written.changedUpTo;
    return std::move(written.status);
}

} // namespace karben
