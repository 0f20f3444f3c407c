/*
 * Judges a file against its loaded bytes, one chunk at a time. Each chunk is set beside the same
 * stretch remade into the scratch buffer, and only a difference leads to the closer look at the
 * shape fields. The running offset ties the calls together, so chunks must come in file order
 * without gaps.
 */
#include "fileio/Comparison.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace karben {

ChunkComparison::ChunkComparison(const LoadedBytes& loaded, std::span<std::uint8_t> scratch)
    : m_loaded(loaded), m_scratch(scratch)
{}

void ChunkComparison::compare(std::span<const std::uint8_t> chunk)
{
    // Bytes past the loaded size are ignored: with size 10000 and chunks of 4096, the third chunk
    // counts for 1808 bytes.
    const auto left = static_cast<std::size_t>(std::min<std::uint64_t>(m_loaded.size - m_offset, chunk.size()));
    chunk = chunk.first(left);
    if (chunk.empty()) {
        return;
    }
    const std::span<std::uint8_t> loaded = m_scratch.first(chunk.size());
    m_loaded.bytes(m_offset, loaded);
    if (!m_otherShape && std::memcmp(chunk.data(), loaded.data(), chunk.size()) != 0) {
        m_otherBytes = true;
        checkShapeFields(chunk, loaded);
    }
    // Moved only after checkShapeFields, which takes m_offset as the chunk's start.
    m_offset += chunk.size();
    // Fields wholly behind us are done; one across the chunk's end stays.
    while (m_nextField < m_loaded.shapeFields.size()) {
        const os::ByteRange& field = m_loaded.shapeFields[m_nextField];
        if (field.offset + field.length > m_offset) {
            break;
        }
        ++m_nextField;
    }
}

void ChunkComparison::checkShapeFields(std::span<const std::uint8_t> chunk, std::span<const std::uint8_t> loaded)
{
    const std::uint64_t end = m_offset + chunk.size();
    for (std::size_t k = m_nextField; k < m_loaded.shapeFields.size(); ++k) {
        const os::ByteRange& field = m_loaded.shapeFields[k];
        if (field.offset >= end) {
            break;
        }
        // Only the overlap is compared: a field at 4094 of length 4 has 2 bytes checked in the
        // first 4096-byte chunk and 2 in the next.
        const std::uint64_t from = std::max(field.offset, m_offset);
        const std::uint64_t to = std::min(field.offset + field.length, end);
        if (from < to &&
            std::memcmp(chunk.data() + (from - m_offset), loaded.data() + (from - m_offset), to - from) != 0) {
            m_otherShape = true;
            return;
        }
    }
}

OnDisk ChunkComparison::verdict() const
{
    // Shape outranks bytes, whatever else differed.
    if (m_otherShape || m_offset < m_loaded.size) {
        return OnDisk::OtherShape;
    }
    return m_otherBytes ? OnDisk::OtherBytes : OnDisk::AsLoaded;
}

OnDisk CompareWithLoaded(std::span<const std::uint8_t> disk, const LoadedBytes& loaded)
{
    constexpr std::size_t kChunk = 4096;
    const auto scratch = std::make_unique_for_overwrite<std::uint8_t[]>(kChunk);
    ChunkComparison comparison(loaded, std::span(scratch.get(), kChunk));
    while (!disk.empty()) {
        const std::size_t n = std::min(kChunk, disk.size());
        comparison.compare(disk.first(n));
        disk = disk.subspan(n);
    }
    return comparison.verdict();
}

} // namespace karben
